#include "platform/app.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <cstdio>

#include "platform/sound.h"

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

void end() {
    if (endHandler()) {
        endHandler()();
        return;
    }
    Sound::shutdown();
    std::fflush(nullptr);
    // Straight out: the walk may be several handlers deep, and nothing is left to save.
    _exit(0);
}

void endWhenQuiet(int maxMs) {
    // The hidden window must leave the screen now, not when the process ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QElapsedTimer waited;
    waited.start();
    while (SoundBackend::isPlaying() && waited.elapsed() < maxMs) usleep(10'000);
    end();
}

void setEndHandlerForTesting(std::function<void()> handler) { endHandler() = std::move(handler); }

}  // namespace App
