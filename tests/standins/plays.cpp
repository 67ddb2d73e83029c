/*
 * Sends sound plays in tests to the function a test sets, which answers whether the sound started.
 */
#include "platform/sound/sound.h"
#include "standins.h"

namespace {

std::function<bool(const QString&, int)>& script() {
    static std::function<bool(const QString&, int)> play;
    return play;
}

}  // namespace

// With no function set, every play reports that nothing started.
bool Sound::play(const QString& drivePath, int flags) { return script() && script()(drivePath, flags); }

void Sound::prepare() {}

Restore StandIn::hearPlays(std::function<bool(const QString&, int)> play) {
    script() = std::move(play);
    return Restore([] { script() = nullptr; });
}
