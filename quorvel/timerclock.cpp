#include "quorvel/timerclock.h"

#include <algorithm>
#include <limits>

TimerClock::TimerClock(QObject* parent) : QObject(parent) {
    m_clock.start();
    m_timer.setSingleShot(true);
    // A coarse timer may fire a twentieth early or late: 250 ms off a five-second wait.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { ring(); });
}

void TimerClock::setAlarm(qint64 atMs) {
    const qint64 inMs = std::clamp<qint64>(atMs - nowMs(), 0, std::numeric_limits<int>::max());
    m_timer.start(int(inMs));
}
