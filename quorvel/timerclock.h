#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "quorvel/showclock.h"

// The show's clock on the event loop: the monotonic clock and one precise single-shot QTimer.
class TimerClock : public QObject, public ShowClock {
    Q_OBJECT
public:
    explicit TimerClock(QObject* parent = nullptr);

    qint64 nowMs() const override { return m_clock.elapsed(); }
    void setAlarm(qint64 atMs) override;
    void cancelAlarm() override { m_timer.stop(); }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
};
