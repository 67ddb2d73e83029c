#include "quorvel/autoshow.h"

#include <algorithm>

AutoShow::AutoShow(ShowClock* clock, std::function<void()> step, int delayMs)
    : m_clock(clock),
      m_step(std::move(step)),
      m_delayMs(std::clamp(delayMs, kShortestDelayMs, kLongestDelayMs)) {
    m_clock->onAlarm([this] { alarm(); });
}

AutoShow::State AutoShow::state() const {
    if (!m_running) return m_ran ? State::Paused : State::Off;
    if (m_stepComing) return State::WaitingForStep;
    return m_sound == Sound::Playing ? State::WaitingForSound : State::WaitingForDelay;
}

void AutoShow::setRunning(bool running) {
    if (running == m_running) return;
    m_running = running;
    m_ran = true;
    if (running && !m_anyShown && !m_stepComing) {
        m_stepComing = true;  // not asked twice, even when the step never comes back
        m_step();
        return;
    }
    if (running && m_sound != Sound::Playing) {
        // A sound that ended while the show was paused is not waited for again: the wait counts from now.
        m_sound = Sound::None;
        m_waitFrom = m_clock->nowMs();
    }
    reschedule();
}

void AutoShow::changeDelay(int deltaMs) {
    m_delayMs = std::clamp(m_delayMs + deltaMs, kShortestDelayMs, kLongestDelayMs);
    reschedule();
}

void AutoShow::stepAsked() {
    m_stepComing = true;
    reschedule();
}

void AutoShow::stepShown(bool soundEnds) {
    m_stepComing = false;
    m_anyShown = true;
    m_shownAt = m_waitFrom = m_clock->nowMs();
    // Whatever the step before's sound did, this step's is the one that counts now.
    m_sound = soundEnds ? Sound::Playing : Sound::None;
    reschedule();
}

void AutoShow::soundEnded() {
    if (m_sound != Sound::Playing) return;
    m_sound = Sound::Ended;
    m_endedAt = m_clock->nowMs();
    reschedule();
}

void AutoShow::reschedule() {
    m_dueAt.reset();
    if (state() == State::WaitingForDelay) {
        const qint64 due = m_sound == Sound::Ended ? m_endedAt : m_waitFrom + m_delayMs;
        m_dueAt = std::max(due, m_shownAt + kFewestMsBetweenSteps);
    }
    if (m_dueAt) {
        m_clock->setAlarm(*m_dueAt);
    } else {
        m_clock->cancelAlarm();
    }
}

void AutoShow::alarm() {
    if (!m_dueAt) return;
    // A timer may wake a little early; the step is never early.
    if (m_clock->nowMs() < *m_dueAt) return m_clock->setAlarm(*m_dueAt);
    m_dueAt.reset();
    m_stepComing = true;
    m_step();
}
