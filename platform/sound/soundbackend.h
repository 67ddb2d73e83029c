#pragma once

#include <QByteArray>

#include "platform/sound/sound.h"  // the flags

// The back end behind Sound::play, on SDL2_mixer, taking Linux paths. With no sound device it stays silent.
// Files are played by what their content says they are (SoundFormat), WAV and AIFF headers checked before the
// mixer sees them; anything else counts as a file that cannot be played. Synchronous plays take WAV files
// only. No call waits without a bound: the mixer runs on a thread of its own, and a call that it does not
// answer in time returns as if there were no sound device.
namespace SoundBackend {

bool play(const QByteArray& linuxPath, int flags);
// Loads the sound libraries on a thread of their own, without waiting.
void prepare();
bool isPlaying();
void stop();
void shutdown();
// Whether a sound device could be opened (opens it on first use).
bool hasDevice();
// The default sound's file: the desktop sound theme's bell, which the made tone stands in for when the theme
// is not installed. In a file of its own (themesound.cpp), so that a test can link another in its place.
QByteArray themeSound();

}  // namespace SoundBackend
