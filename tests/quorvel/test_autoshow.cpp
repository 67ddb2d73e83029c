#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/autoshow.h"

namespace {

// A clock that moves only when the test moves it.
class FakeClock : public ShowClock {
public:
    qint64 nowMs() const override { return m_now; }
    void setAlarm(qint64 atMs) override { m_alarm = atMs; }
    void cancelAlarm() override { m_alarm.reset(); }
    std::optional<qint64> alarm() const { return m_alarm; }
    // Moves to atMs; rings when the alarm is there.
    void moveTo(qint64 atMs, bool rings) {
        m_now = atMs;
        if (!rings) return;
        m_alarm.reset();
        ring();
    }

private:
    qint64 m_now = 0;
    std::optional<qint64> m_alarm;
};

constexpr int kNoEnd = 0;  // a step's sound that does not end by itself: none, one that cannot play, a loop

enum class Key { A, Plus, Minus, ByHand };

struct Press {
    qint64 atMs;
    Key key;
};

// A player as the show sees it: each step's picture takes pictureMs to read, then the step shows and plays
// the next sound of the list, whose end comes after its length unless a later step's play stops it first.
struct Row {
    const char* what;
    int delayMs;
    std::vector<int> sounds;  // each step's sound in turn, in ms
    int pictureMs;
    std::vector<Press> presses;
    std::vector<qint64> autoSteps;  // when the show asks its steps
    qint64 untilMs;
};

std::vector<qint64> run(const Row& row) {
    FakeClock clock;
    std::vector<qint64> asked;
    // The world's own events by time: pictures read and sounds ending, each with what it does.
    std::multimap<qint64, std::function<void()>> world;
    std::optional<AutoShow> show;
    size_t stepsShown = 0;
    qint64 playing = 0;  // which play sounds now (a later play stops it), 0: none
    qint64 plays = 0;
    const auto askStep = [&] {
        show->stepAsked();
        world.emplace(clock.nowMs() + row.pictureMs, [&] {
            const int length = row.sounds[stepsShown++ % row.sounds.size()];
            playing = ++plays;
            show->stepShown(length != kNoEnd);
            if (length == kNoEnd) return;
            world.emplace(clock.nowMs() + length, [&, play = plays] {
                if (playing == play) show->soundEnded();
            });
        });
    };
    show.emplace(
        &clock,
        [&] {
            asked.push_back(clock.nowMs());
            askStep();
        },
        row.delayMs);
    for (const Press& press : row.presses) {
        world.emplace(press.atMs, [&, key = press.key] {
            switch (key) {
                case Key::A:
                    return show->setRunning(!show->isRunning());
                case Key::Plus:
                    return show->changeDelay(AutoShow::kDelayStepMs);
                case Key::Minus:
                    return show->changeDelay(-AutoShow::kDelayStepMs);
                case Key::ByHand:
                    return askStep();
            }
        });
    }
    for (;;) {
        const qint64 worldAt = world.empty() ? row.untilMs + 1 : world.begin()->first;
        const std::optional<qint64> alarmAt = clock.alarm();
        // An alarm set for a time gone by rings at once, as a timer does.
        const qint64 next = std::min(worldAt, std::max(alarmAt.value_or(row.untilMs + 1), clock.nowMs()));
        if (next > row.untilMs) break;
        if (worldAt <= next) {
            clock.moveTo(worldAt, false);
            auto event = world.extract(world.begin());
            event.mapped()();
        } else {
            clock.moveTo(next, true);
        }
    }
    return asked;
}

}  // namespace

// Each row: a show, what the player does and the keys pressed, and the times the show must take its steps.
TEST(AutoShow, StepsComeAtTheirTimes) {
    // clang-format off
    const Row rows[] = {
        // what                                        wait   sounds (ms)          picture  presses                steps by the show  until
        {"at each sound's end; the first waits for the first sound",
                                                       1000, {1000, 1800, 2600},    0, {{0, Key::A}},              {0, 1000, 2800, 5400}, 6000},
        {"timed from when the step is on the screen, not from when it was asked",
                                                       1000, {1000, 1800},        300, {{0, Key::A}},              {0, 1300, 3400},       4000},
        {"a step with no sound that ends comes after the wait",
                                                       1000, {kNoEnd},              0, {{0, Key::A}},              {0, 1000, 2000, 3000}, 3500},
        {"after a sound that ended, a step without one waits the whole wait",
                                                       3000, {1000, kNoEnd},        0, {{0, Key::A}},              {0, 1000, 4000, 5000}, 5500},
        {"the wait counts from the step shown",        1000, {kNoEnd},            300, {{0, Key::A}},              {0, 1300, 2600},       3000},
        {"sounds that end and sounds that do not, in turn",
                                                       1000, {kNoEnd, 1800, kNoEnd}, 0, {{0, Key::A}},             {0, 1000, 2800, 3800}, 4000},
        {"however short the sounds, a second apart at the least",
                                                       5000, {200},                 0, {{0, Key::A}},              {0, 1000, 2000, 3000}, 3500},
        {"a second after a step by hand, whose short sound has ended",
                                                       5000, {200},                 0, {{0, Key::A}, {1500, Key::ByHand}},
                                                                                                                   {0, 1000, 2500, 3500}, 4000},
        {"a step by hand starts the wait again",       3000, {kNoEnd},              0, {{0, Key::A}, {2000, Key::ByHand}},
                                                                                                                   {0, 5000, 8000},       9000},
        {"+ and - change the wait in place: the time already waited counts",
                                                       5000, {kNoEnd},              0, {{0, Key::A}, {3500, Key::Plus}, {7000, Key::Minus}},
                                                                                                                   {0, 6000, 11000},     13000},
        {"- past the time already waited brings the step at once",
                                                       5000, {kNoEnd},              0, {{0, Key::A}, {1000, Key::Plus}, {5500, Key::Minus}},
                                                                                                                   {0, 5500},             6000},
        {"+ lengthens the wait under way",             1000, {kNoEnd},              0, {{0, Key::A}, {500, Key::Plus}},
                                                                                                                   {0, 2000, 4000},       4500},
        {"the wait stays within its bounds",           1000, {kNoEnd},              0, {{0, Key::A}, {100, Key::Minus}, {200, Key::Minus}},
                                                                                                                   {0, 1000, 2000},       2500},
        {"an end while the next picture is read is the step before's: this step waits for its own sound",
                                                       1000, {1000},              500, {{0, Key::A}, {1200, Key::ByHand}},
                                                                                                                   {0, 2700},             4000},
        {"paused, nothing comes",                      1000, {kNoEnd},              0, {{0, Key::A}, {500, Key::A}},
                                                                                                                   {0},                  10000},
        {"going on while the sound plays: at its end", 3000, {3000},                0, {{0, Key::A}, {500, Key::A}, {1000, Key::A}},
                                                                                                                   {0, 3000},             3500},
        {"going on after the sound ended while paused: the wait from then",
                                                       1000, {3000},                0, {{0, Key::A}, {500, Key::A}, {4000, Key::A}},
                                                                                                                   {0, 5000},             5500},
        {"started after a step by hand, the sound is waited for",
                                                       1000, {2000},                0, {{0, Key::ByHand}, {500, Key::A}},
                                                                                                                   {2000},                2500},
        {"never started, no step",                     1000, {kNoEnd},              0, {},                         {},                   10000},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(run(row), row.autoSteps);
    }
}

// The states the tooltip and the screen follow, through a show's life.
TEST(AutoShow, StatesFollowTheShow) {
    FakeClock clock;
    int steps = 0;
    AutoShow show(
        &clock, [&] { ++steps; }, 1000);
    EXPECT_EQ(show.state(), AutoShow::State::Off);
    show.setRunning(true);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(show.state(), AutoShow::State::WaitingForStep);
    show.stepAsked();
    show.stepShown(true);
    EXPECT_EQ(show.state(), AutoShow::State::WaitingForSound);
    EXPECT_FALSE(show.dueAt());
    clock.moveTo(1500, false);
    show.soundEnded();
    EXPECT_EQ(show.state(), AutoShow::State::WaitingForDelay);
    EXPECT_EQ(show.dueAt(), 1500);
    show.setRunning(false);
    EXPECT_EQ(show.state(), AutoShow::State::Paused);
    EXPECT_FALSE(clock.alarm());
    EXPECT_EQ(steps, 1);
}
