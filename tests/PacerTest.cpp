// The pacing on a fake clock: what each pause and hold sleeps, and where the
// game stands in time afterwards.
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

struct Case {
    const char* name;
    double speed;
    std::int64_t shortestSleep;
    // The fake sleep: it wakes this late, sleeps at most this long at once (0: no
    // limit), and a key comes from the keyboard at this time (kNever: none).
    std::int64_t late, longest, keyAt;
    std::vector<Step> steps;
    std::vector<std::int64_t> wakes;  // what each sleep was asked to sleep until
    std::int64_t end;                 // the clock when the steps are done
};

// Times in the table count from the first step; the clock itself starts late,
// so a pacer that started from zero would be caught out.
constexpr std::int64_t kStart = 5'000'000;

TEST(Pacer, PausesAndHoldsOnAFakeClock) {
    const std::vector<Step> tenShort(10, P(1000));
    // clang-format off
    const Case cases[] = {
        {"a run of 1 ms and 40 ms pauses, each sleep 0.3 ms late: the lateness never adds up",
         1, 0, 300, 0, kNever, {P(1000), P(1000), P(1000), P(40000), P(1000), P(40000)},
         {1000, 2000, 3000, 43000, 44000, 84000}, 84300},
        {"a sleep that wakes early (a frame to show) sleeps again",
         1, 0, 0, 15000, kNever, {P(40000)}, {40000, 40000, 40000}, 40000},
        {"running late by less than the lag reset is caught up",
         1, 0, 0, 0, kNever, {P(40000), W(100000), P(40000), P(40000), P(40000)}, {40000, 160000}, 160000},
        {"a lag past the reset carries on from now",
         1, 0, 0, 0, kNever, {P(40000), W(100001), P(40000)}, {40000, 180001}, 180001},
        {"speed 0.01",
         0.01, 0, 0, 0, kNever, {P(1000), kHold}, {100000, 150100000}, 150100000},
        {"speed 100, and a short hold still starts the pauses anew",
         100, 0, 0, 0, kNever, {P(40000), P(1000), kHold, P(40000)}, {400, 410, 15410, 15810}, 15810},
        {"pauses under the shortest sleep are owed, then slept together",
         1, 8000, 0, 0, kNever, tenShort, {8000}, 8000},
        {"what is owed adds up across pauses",
         1, 8000, 0, 0, kNever, {P(7000), P(1000), P(500), P(7500)}, {8000, 16000}, 16000},
        {"the whole hold without a key, then the pauses start anew",
         1, 0, 0, 0, kNever, {P(1000), kHold, P(40000)}, {1000, 1501000, 1541000}, 1541000},
        {"a hold cut short by a live key",
         1, 0, 0, 0, 300000, {kHold, P(40000)}, {1500000, 340000}, 340000},
        {"a hold is slept whole whatever the shortest sleep",
         1, 8000, 0, 0, kNever, {kHold}, {1500000}, 1500000},
        {"a hold in slices, as the page looks for keys",
         1, 8000, 0, 50000, 120000, {kHold}, {1500000, 1500000, 1500000}, 120000},
    };
    // clang-format on
    for (const Case& c : cases) {
        Time now = microseconds(kStart);
        bool keyCame = false;
        std::vector<std::int64_t> wakes;
        auto since = [](Time t) { return std::chrono::duration_cast<microseconds>(t).count() - kStart; };
        Pacer pacer([&now] { return now; },
                    [&](Time wake) {
                        wakes.push_back(since(wake));
                        Time until = wake + microseconds(c.late);
                        if (c.longest > 0) until = std::min(until, now + microseconds(c.longest));
                        const Time key = microseconds(kStart + c.keyAt);
                        if (c.keyAt != kNever && !keyCame && key <= until) {
                            until = std::max(now, key);
                            keyCame = true;
                        }
                        now = until;
                    },
                    c.speed, microseconds(c.shortestSleep));
        for (const Step& step : c.steps) {
            if (step.kind == Step::Pause) pacer.Pause(static_cast<double>(step.amount));
            if (step.kind == Step::Work) now += microseconds(step.amount);
            if (step.kind == Step::Hold) pacer.Hold([&keyCame] { return keyCame; });
        }
        EXPECT_EQ(wakes, c.wakes) << c.name;
        EXPECT_EQ(since(now), c.end) << c.name;
    }
}

}  // namespace
