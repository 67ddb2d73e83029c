#pragma once

#include <QString>
#include <functional>

// Program-wide services: identity, yielding to pending events, ending.
namespace App {

// The title every message box carries ("PERNOVIK").
void setTitle(const QString& title);
QString title();

// Handles pending window events, then returns. Called once per folder in a walk, so it must stay cheap:
// the event loop is entered at most every few milliseconds, which no user can tell from every call.
void yield();

// Longest time between two passes through the event loop during yields since the last reset (benchmarks).
struct YieldStats {
    qint64 calls = 0;
    qint64 passes = 0;
    qint64 longestGapNs = 0;
};
YieldStats yieldStats();
void resetYieldStats();

// Called first thing by both programs: a file size limit then makes a write fail with EFBIG, which a save
// reports as a full disk, instead of its signal killing the program mid-save without a word.
void ignoreFileSizeSignal();

// Closes everything and stops the program at once, even from inside a walk.
void end();
// Ends once the sound playing now has ended, or after maxMs at most; the caller hides its windows first.
void endWhenQuiet(int maxMs);

}  // namespace App
