#pragma once

#include <QtGlobal>
#include <functional>

// The time an automatic show keeps: a clock that never goes back and one alarm on it. The window gives the
// show a QTimer's (TimerClock); a test gives it one it moves by hand, so a table of events gives exact times.
class ShowClock {
public:
    virtual ~ShowClock() = default;
    virtual qint64 nowMs() const = 0;
    // Calls rang once the clock reaches atMs (at once when it has), in place of any alarm set before.
    virtual void setAlarm(qint64 atMs) = 0;
    virtual void cancelAlarm() = 0;
    void onAlarm(std::function<void()> rang) { m_rang = std::move(rang); }

protected:
    void ring() const {
        if (m_rang) m_rang();
    }

private:
    std::function<void()> m_rang;
};
