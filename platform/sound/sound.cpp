#include "platform/sound/sound.h"

#include "platform/files/drivemap.h"
#include "platform/sound/soundbackend.h"

namespace Sound {

namespace {

std::function<bool(const QString&, int)>& playHook() {
    static std::function<bool(const QString&, int)> hook;
    return hook;
}

}  // namespace

bool play(const QString& drivePath, int flags) {
    if (playHook()) return playHook()(drivePath, flags);
    const auto linuxPath = DriveMap::toLinux(drivePath);
    // A path no drive holds plays like a missing file: the back end then decides on the default sound.
    return SoundBackend::play(linuxPath.value_or(QByteArray()), flags);
}

void prepare() {
    if (!playHook()) SoundBackend::prepare();
}

void shutdown() { SoundBackend::shutdown(); }

void setPlayHookForTesting(std::function<bool(const QString&, int)> hook) { playHook() = std::move(hook); }

}  // namespace Sound
