#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

#include "quorvel/showclock.h"

// The show that runs by itself. The window tells it what happens (a step asked and shown, whether the step's
// sound ends by itself, that sound's end, the keys) and it takes the next step when its time comes on the
// clock it is given: at the end of the step's sound, or after the wait when the step has no sound that ends.
class AutoShow {
public:
    enum class State {
        Off,              // never started (A or --auto start it)
        Paused,           // stopped by A; A again goes on
        WaitingForStep,   // a step is on its way (its picture is read): nothing is timed until it shows
        WaitingForSound,  // the step's sound plays once: the next step comes at its end
        WaitingForDelay,  // no sound that ends (none, one that cannot play, a loop), or it has ended
    };
    static constexpr int kDefaultDelayMs = 5000;
    static constexpr int kShortestDelayMs = 1000;
    static constexpr int kLongestDelayMs = 3600 * 1000;
    // What + and - change the wait by.
    static constexpr int kDelayStepMs = 1000;
    // However short the sounds, a step comes this long after the one before at the least: each paints the
    // whole stage a new colour, and guidance for photosensitive viewers allows three flashes a second.
    static constexpr int kFewestMsBetweenSteps = 1000;

    // step takes the next step; it is told back through stepAsked and stepShown, as a step by hand is.
    AutoShow(ShowClock* clock, std::function<void()> step, int delayMs = kDefaultDelayMs);

    // Starts or pauses the automatic steps. Started with nothing shown, the first step comes at once; with
    // the step's sound still playing, the next at its end; else after the wait, counted from now.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    State state() const;
    int delayMs() const { return m_delayMs; }
    // Changes the wait, within the shortest and longest; the time already waited counts.
    void changeDelay(int deltaMs);
    // When the next step is due on the clock; none while no step is timed.
    std::optional<qint64> dueAt() const { return m_dueAt; }

    // A step was asked, by hand or by the show.
    void stepAsked();
    // The step is on the screen; soundEnds: its sound plays once, and its end will be told.
    void stepShown(bool soundEnds);
    // The sound playing has played to its end. While a step is on its way, that is the sound of the step
    // shown before it, which the step coming replaces.
    void soundEnded();

private:
    enum class Sound { None, Playing, Ended };
    void reschedule();
    void alarm();

    ShowClock* m_clock;
    std::function<void()> m_step;
    int m_delayMs;
    bool m_running = false;
    bool m_ran = false;
    bool m_stepComing = false;
    bool m_anyShown = false;
    Sound m_sound = Sound::None;  // the sound of the step on show
    qint64 m_shownAt = 0;         // when the step on show was shown
    qint64 m_waitFrom = 0;        // when the wait began: the step shown, or the show going on
    qint64 m_endedAt = 0;         // when its sound ended
    std::optional<qint64> m_dueAt;
};
