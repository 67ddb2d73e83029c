#pragma once

#include <QObject>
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

// Loads what playing needs in the background, so that the first sound does not hold the window while it
// loads (tens of milliseconds); a program calls it once its window is up.
void prepare();

// Whether a sound plays now.
bool isPlaying();

// Stops any sound and releases the sound device; the programs call it on their way out.
void shutdown();

// Calls ended from the event loop of context's thread when the sound the latest play started has played to
// its end by itself: not stopped, not replaced by another, not looping. Nothing is asked while waiting: the
// mixer tells when it happens. One handler for the process, the latest set.
void setEndedHandler(QObject* context, std::function<void()> ended);
// Removes the handler, when it is still the one set for this context.
void clearEndedHandler(QObject* context);
// The back end tells the handler of such an end, from any thread.
void reportEnded();

}  // namespace Sound
