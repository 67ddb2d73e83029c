#include "platform/sound.h"

#include "platform/drivemap.h"

namespace Sound {

bool play(const QString& drivePath, int flags) {
    const auto linuxPath = DriveMap::toLinux(drivePath);
    // A path no drive holds plays like a missing file: the back end then decides on the default sound.
    return SoundBackend::play(linuxPath.value_or(QByteArray()), flags);
}

void shutdown() { SoundBackend::shutdown(); }

}  // namespace Sound
