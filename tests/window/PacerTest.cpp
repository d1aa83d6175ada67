// The pacing on a fake clock: what each pause and hold sleeps, and where the
// game stands in time afterwards, with the player pausing, stepping and
// changing the speed meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "window/Pacer.h"

namespace {

using Time = Pacer::Time;
using std::chrono::microseconds;

// What the game does next, in microseconds: a Delay of that many iterations,
// work (or a stall) that takes that long, or a text screen held up.
struct Step {
    enum Kind { Pause, Work, Hold } kind;
    std::int64_t amount = 0;
};

constexpr Step P(std::int64_t iterations) { return {Step::Pause, iterations}; }
constexpr Step W(std::int64_t us) { return {Step::Work, us}; }
constexpr Step kHold{Step::Hold, 0};
constexpr std::int64_t kNever = -1;

// What the player does at a time, as the backend hands it to the pacer from
// inside a sleep.
struct Event {
    std::int64_t at;
    enum Kind { Pause, GoOn, Step, Speed, TakeBack } kind;
    double speed = 0;
};

constexpr Event PauseAt(std::int64_t us) { return {us, Event::Pause}; }
constexpr Event GoOnAt(std::int64_t us) { return {us, Event::GoOn}; }
constexpr Event StepAt(std::int64_t us) { return {us, Event::Step}; }
constexpr Event SpeedAt(std::int64_t us, double speed) { return {us, Event::Speed, speed}; }
// A take back, which starts the game again: the backend restarts the pacer.
constexpr Event TakeBackAt(std::int64_t us) { return {us, Event::TakeBack}; }

struct Case {
    const char* name;
    double speed;
    // The fake sleep: it wakes this late, sleeps at most this long at once (0: no
    // limit), and a key comes from the keyboard at this time (kNever: none).
    std::int64_t late, longest, keyAt;
    std::vector<Step> steps;
    std::vector<std::int64_t> wakes;  // what each sleep was asked to sleep until
    std::int64_t end;                 // the clock when the steps are done
    std::vector<Event> events = {};   // in time order; each ends the sleep it falls in
};

// Times in the table count from the first step; the clock itself starts late,
// so a pacer that started from zero would be caught out.
constexpr std::int64_t kStart = 5'000'000;

TEST(Pacer, PausesAndHoldsOnAFakeClock) {
    // clang-format off
    const Case cases[] = {
        {"a run of 1 ms and 40 ms pauses, each sleep 0.3 ms late: the lateness never adds up",
         1, 300, 0, kNever, {P(1000), P(1000), P(1000), P(40000), P(1000), P(40000)},
         {1000, 2000, 3000, 43000, 44000, 84000}, 84300},
        {"a sleep that wakes early (a frame to show) sleeps again",
         1, 0, 15000, kNever, {P(40000)}, {40000, 40000, 40000}, 40000},
        {"running late by less than the lag reset is caught up",
         1, 0, 0, kNever, {P(40000), W(100000), P(40000), P(40000), P(40000)}, {40000, 160000}, 160000},
        {"a lag past the reset carries on from now",
         1, 0, 0, kNever, {P(40000), W(100001), P(40000)}, {40000, 180001}, 180001},
        {"speed 0.01",
         0.01, 0, 0, kNever, {P(1000), kHold}, {100000, 150100000}, 150100000},
        {"speed 100, and a short hold still starts the pauses anew",
         100, 0, 0, kNever, {P(40000), P(1000), kHold, P(40000)}, {400, 410, 15410, 15810}, 15810},
        {"the whole hold without a key, then the pauses start anew",
         1, 0, 0, kNever, {P(1000), kHold, P(40000)}, {1000, 1501000, 1541000}, 1541000},
        {"a hold cut short by a live key",
         1, 0, 0, 300000, {kHold, P(40000)}, {1500000, 340000}, 340000},
        {"a hold in slices, as the page looks for keys",
         1, 0, 50000, 120000, {kHold}, {1500000, 1500000, 1500000}, 120000},
        {"paused within a Delay: the clock stands still, then the rest of the Delay is slept, not caught up",
         1, 0, 0, kNever, {P(40000), P(1000)}, {40000, 110000, 210000, 310000, 340000, 341000}, 341000,
         {PauseAt(10000), GoOnAt(310000)}},
        {"a step ends the Delay it stands in at once, and the next one stops again and is slept whole after",
         1, 0, 0, kNever, {P(40000), P(40000), P(40000)},
         {40000, 110000, 210000, 250000, 350000, 340000, 380000}, 380000,
         {PauseAt(10000), StepAt(150000), GoOnAt(300000)}},
        {"a step while not paused changes nothing",
         1, 0, 0, kNever, {P(40000)}, {40000, 40000}, 40000, {StepAt(10000)}},
        {"the speed doubled within a Delay: what is left of it goes twice as fast, and so do the next",
         1, 0, 0, kNever, {P(40000), P(40000)}, {40000, 25000, 45000}, 45000, {SpeedAt(10000, 2)}},
        {"the speed halved while paused: what was left waits twice as long after the pause",
         1, 0, 0, kNever, {P(40000)}, {40000, 110000, 150000, 170000}, 170000,
         {PauseAt(10000), SpeedAt(50000, 0.5), GoOnAt(110000)}},
        {"the speed quadrupled within a hold shortens what is left of it",
         1, 0, 0, kNever, {kHold}, {1500000, 600000}, 600000, {SpeedAt(300000, 4)}},
        {"a hold stands still while paused, a key from the keyboard waits, a step ends it, and the game stops "
         "again at its next Delay",
         1, 0, 0, 700000, {kHold, P(40000)}, {1500000, 600000, 700000, 800000, 900000, 1000000, 1040000},
         1040000, {PauseAt(500000), StepAt(900000), GoOnAt(1000000)}},
        {"a take back ends the Delay it falls in at once, and the next counts from then",
         1, 0, 0, kNever, {P(40000), P(40000)}, {40000, 50000}, 50000, {TakeBackAt(10000)}},
        {"a take back ends a hold at once",
         1, 0, 0, kNever, {kHold, P(40000)}, {1500000, 340000}, 340000, {TakeBackAt(300000)}},
        {"a take back while paused ends the Delay it stands in, and the game stays paused",
         1, 0, 0, kNever, {P(40000), P(1000)}, {40000, 110000, 210000, 250000, 350000, 301000}, 301000,
         {PauseAt(10000), TakeBackAt(150000), GoOnAt(300000)}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Time now = microseconds(kStart);
        bool keyCame = false;
        std::vector<std::int64_t> wakes;
        auto since = [](Time t) { return std::chrono::duration_cast<microseconds>(t).count() - kStart; };
        auto next = c.events.begin();
        Pacer* paced = nullptr;
        Pacer pacer([&now] { return now; },
                    [&](Time wake) {
                        wakes.push_back(since(wake));
                        Time until = wake + microseconds(c.late);
                        if (c.longest > 0) until = std::min(until, now + microseconds(c.longest));
                        const Time key = microseconds(kStart + c.keyAt);
                        if (c.keyAt != kNever && !keyCame && key <= until) until = std::max(now, key);
                        const Time event = c.events.end() == next ? Time::max() : microseconds(kStart + next->at);
                        if (event <= until) {
                            now = std::max(now, event);
                            if (next->kind == Event::Pause) paced->SetPaused(true);
                            if (next->kind == Event::GoOn) paced->SetPaused(false);
                            if (next->kind == Event::Step) paced->Step();
                            if (next->kind == Event::Speed) paced->SetSpeed(next->speed);
                            if (next->kind == Event::TakeBack) paced->Restart();
                            ++next;
                            return;
                        }
                        if (c.keyAt != kNever && key <= until) keyCame = true;
                        now = until;
                    },
                    c.speed);
        paced = &pacer;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Pause) pacer.Pause(static_cast<double>(step.amount));
            if (step.kind == Step::Work) now += microseconds(step.amount);
            if (step.kind == Step::Hold) pacer.Hold([&keyCame] { return keyCame; });
        }
        EXPECT_EQ(wakes, c.wakes) << c.name;
        EXPECT_EQ(since(now), c.end) << c.name;
        EXPECT_EQ(next, c.events.end()) << c.name << ": not every event came";
    }
}

}  // namespace
