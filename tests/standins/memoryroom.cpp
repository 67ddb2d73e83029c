#include "platform/files/memoryroom.h"

#include <atomic>
#include <limits>

#include "standins.h"

namespace {

// Read by the player's reading thread while a test sets it.
std::atomic<qint64>& room() {
    static std::atomic<qint64> bytes{std::numeric_limits<qint64>::max()};
    return bytes;
}

}  // namespace

qint64 MemoryRoom::available() { return room().load(); }

Restore StandIn::limitMemory(qint64 bytes) {
    room().store(bytes);
    return Restore([] { room().store(std::numeric_limits<qint64>::max()); });
}
