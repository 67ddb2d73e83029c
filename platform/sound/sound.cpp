#include "platform/sound/sound.h"

#include "platform/files/drivemap.h"
#include "platform/sound/soundbackend.h"

// Playing, apart from the rest of Sound (soundstatus.cpp): a test of a window links its own play and prepare
// in place of these, to see each request without a sound device.
namespace Sound {

bool play(const QString& drivePath, int flags) {
    const auto linuxPath = DriveMap::toLinux(drivePath);
    // A path no drive holds plays like a missing file: the back end then decides on the default sound.
    return SoundBackend::play(linuxPath.value_or(QByteArray()), flags);
}

void prepare() { SoundBackend::prepare(); }

}  // namespace Sound
