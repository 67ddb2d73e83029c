#include "platform/app/app.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/sound/sound.h"
#include "platform/sound/soundbackend.h"

namespace App {

namespace {

QString& titleText() {
    static QString text;
    return text;
}

std::function<void()>& endHandler() {
    static std::function<void()> handler;
    return handler;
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

// Closes the sound device on a thread of its own and waits for that at most waitMs.
void shutdownSound(int waitMs) {
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    try {
        std::thread([closed] {
            Sound::shutdown();
            closed->set_value();
        }).detach();
    } catch (const std::system_error&) {
        Sound::shutdown();  // no thread to be had: the mixer's own limits bound the close
        return;
    }
    done.wait_for(std::chrono::milliseconds(waitMs));
}

void endNow(int soundWaitMs) {
    if (endHandler()) {
        endHandler()();
        return;
    }
    shutdownSound(soundWaitMs);
    std::fflush(nullptr);
    // Straight out: the walk may be several handlers deep, and nothing is left to save. Qt's teardown is
    // skipped too: it only frees what the system takes back anyway.
    _exit(0);
}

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

void end() { endNow(kHaltMs); }

void endWhenQuiet(int maxMs) {
    // The hidden window must leave the screen now, not when the process ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QElapsedTimer waited;
    waited.start();
    bool waitedForSound = false;
    for (;;) {
        if (!SoundBackend::isPlaying()) break;
        if (waited.elapsed() >= maxMs) {
            waitedForSound = false;  // cut off: no tail to play out
            break;
        }
        waitedForSound = true;
        usleep(kQuietPollUs);
    }
    endNow(waitedForSound ? kPlayOutMs : kHaltMs);
}

void setEndHandlerForTesting(std::function<void()> handler) { endHandler() = std::move(handler); }

}  // namespace App
