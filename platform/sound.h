#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Playing a sound file by path, with the flag values of the old system sound service.
namespace Sound {

enum Flags : int {
    Sync = 0,       // return after one pass of the sound; the default sound when the file cannot be played
    Async = 1,      // start the sound and return at once
    NoDefault = 2,  // stay silent when the file cannot be played
    Loop = 8,       // repeat until the next play request (with Async)
};

// Plays the file at a drive-letter path (c:\Music\ding.wav). Every play first stops the sound before it.
// Returns whether the file itself started playing.
bool play(const QString& drivePath, int flags);

// Stops any sound and releases the sound device; the programs call it on their way out.
void shutdown();

// Tests see each play request (drive path and flags) instead of the back end.
void setPlayHookForTesting(std::function<bool(const QString& drivePath, int flags)> hook);

}  // namespace Sound

// The back end behind Sound::play, on SDL2_mixer, taking Linux paths. With no sound device it stays silent.
// Files are played by what their content says they are (SoundFormat), WAV and AIFF headers checked before the
// mixer sees them; anything else counts as a file that cannot be played. Synchronous plays take WAV files
// only. No call waits without a bound: the mixer runs on a thread of its own, and a call that it does not
// answer in time returns as if there were no sound device.
namespace SoundBackend {

bool play(const QByteArray& linuxPath, int flags);
bool isPlaying();
void stop();
void shutdown();
// Whether a sound device could be opened (opens it on first use).
bool hasDevice();
// The default sound's file (the desktop sound theme's bell); empty: the made tone only.
void setDefaultSoundForTesting(const QByteArray& linuxPath);

}  // namespace SoundBackend
