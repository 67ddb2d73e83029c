/*
 * Returns a fixed path to the freedesktop sound theme's bell sound.
 */
#include "platform/sound/soundbackend.h"

QByteArray SoundBackend::themeSound() {
    return QByteArrayLiteral("/usr/share/sounds/freedesktop/stereo/bell.oga");
}
