#include "platform/app/app.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>

#include "platform/app/endprocess.h"
#include "platform/sound/sound.h"

namespace App {

namespace {

QString& titleText() {
    static QString text;
    return text;
}

struct YieldClock {
    QElapsedTimer sinceStart;
    qint64 lastPassNs = -1;
    YieldStats stats;
    YieldClock() { sinceStart.start(); }
};

YieldClock& yieldClock() {
    static YieldClock clock;
    return clock;
}

// Entering the event loop costs tens of microseconds; a walk yields per folder, so tens of thousands of
// times. Events wait at most this long, far below what a user notices.
constexpr qint64 kPassIntervalNs = 5'000'000;

// Closing the sound device takes SDL over 100 ms (it waits out its audio thread's buffers), and the process
// waited for all of it. Only the last buffer matters, and only right after a sound has ended: it holds the
// sound's tail (2048 frames, 46 ms). At any other time it is silence or a sound cut off anyway, and ending
// the process releases the device.
constexpr int kPlayOutMs = 60;
constexpr int kHaltMs = 20;
// How often the ending asks whether the farewell still plays: how late the process may end after it.
constexpr useconds_t kQuietPollUs = 5'000;

}  // namespace

void setTitle(const QString& title) { titleText() = title; }
QString title() { return titleText(); }

void yield() {
    YieldClock& clock = yieldClock();
    ++clock.stats.calls;
    const qint64 now = clock.sinceStart.nsecsElapsed();
    if (clock.lastPassNs >= 0 && now - clock.lastPassNs < kPassIntervalNs) return;
    if (clock.lastPassNs >= 0)
        clock.stats.longestGapNs = std::max(clock.stats.longestGapNs, now - clock.lastPassNs);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ++clock.stats.passes;
    clock.lastPassNs = clock.sinceStart.nsecsElapsed();
}

YieldStats yieldStats() { return yieldClock().stats; }

void resetYieldStats() {
    yieldClock().stats = {};
    yieldClock().lastPassNs = -1;
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void end() { endProcess(kHaltMs); }

void endWhenQuiet(int maxMs) {
    // The hidden window must leave the screen now, not when the process ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QElapsedTimer waited;
    waited.start();
    bool waitedForSound = false;
    for (;;) {
        if (!Sound::isPlaying()) break;
        if (waited.elapsed() >= maxMs) {
            waitedForSound = false;  // cut off: no tail to play out
            break;
        }
        waitedForSound = true;
        usleep(kQuietPollUs);
    }
    endProcess(waitedForSound ? kPlayOutMs : kHaltMs);
}

}  // namespace App
