// The speed keys as both backends take them: each asks the runner for a speed,
// runs at the one it answers, and says it in the title; and the notices that
// the pause, a step, the speed and a move give where the window shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "window/Notices.h"
#include "window/Pacer.h"
#include "window/PlayControls.h"
#include "window/Window.h"
#include "window/WindowTitle.h"

namespace {

constexpr Pacer::Time kNow{0};

struct Controlled {
    explicit Controlled(double speed) : pacer([] { return kNow; }, [](Pacer::Time) {}, speed) {}

    // The speed after `keys`, each asked for in turn, and the title then.
    std::string After(const std::vector<RunnerKey>& keys) {
        controls.Take(keys, kNow, [] {});
        return title.Text(kNow);
    }

    Pacer pacer;
    std::vector<double> asked;
    // The runner keeps the speed between 0.01 and 100, as runs/Speed.h does.
    bool moves = true;  // what the runner answers a take back or a redo
    WindowCallbacks callbacks{nullptr, nullptr, [this](const std::vector<RunnerKey>&) { return moves; },
                              [this](double speed) {
                                  asked.push_back(speed);
                                  return std::clamp(speed, 0.01, 100.0);
                              }};
    WindowTitle title;
    Notices notices{OverlayColours{}};
    PlayControls controls{pacer, callbacks, title, &notices};
};

}  // namespace

TEST(PlayControlsTest, TheSpeedKeysHalveDoubleAndGoBackToOne) {
    using enum RunnerKey;
    const struct {
        double from;
        std::vector<RunnerKey> keys;
        std::vector<double> asked;
        double speed;
        const char* title;
    } cases[] = {
        {1, {Faster, Faster}, {2, 4}, 4, "Zok Lad - speed 4x"},
        {1, {Slower}, {0.5}, 0.5, "Zok Lad - speed 0.5x"},
        {0.2, {Faster, NormalSpeed}, {0.4, 1}, 1, "Zok Lad - speed 1x"},
        {0.015625, {NormalSpeed}, {1}, 1, "Zok Lad - speed 1x"},
        // Halving from the floor asks for less; the runner answers with the floor.
        {0.01, {Slower, NormalSpeed, Faster}, {0.005, 1, 2}, 2, "Zok Lad - speed 2x"},
        {100, {Faster}, {200}, 100, "Zok Lad - speed 100x"},
    };
    for (const auto& c : cases) {
        Controlled controlled(c.from);
        EXPECT_EQ(controlled.After(c.keys), c.title) << c.from;
        EXPECT_EQ(controlled.asked, c.asked) << c.from;
        EXPECT_EQ(controlled.pacer.Speed(), c.speed) << c.from;
    }
}

TEST(PlayControlsTest, TheSpeedNoticeLeavesTheTitleAfterAMoment) {
    Controlled controlled(3);
    controlled.After({RunnerKey::NormalSpeed});
    EXPECT_EQ(controlled.title.Text(kNow + std::chrono::seconds(1)), "Zok Lad - speed 1x");
    EXPECT_EQ(controlled.title.Text(kNow + std::chrono::seconds(3)), "Zok Lad");
}

TEST(PlayControlsTest, EachKeyGivesItsNotice) {
    using enum RunnerKey;
    const struct {
        std::vector<RunnerKey> keys;
        bool moves;
        const char* notice;
    } cases[] = {
        {{Pause}, true, "paused"},
        {{Pause, Pause}, true, ""},
        {{Pause, Step}, true, "one step on"},
        {{Step}, true, ""},  // playing, there is no step to take
        {{Pause, Step, Pause}, true, ""},
        {{NormalSpeed}, true, "speed 1x"},
        {{Pause, Faster}, true, "speed 6x"},
        {{TakeBack}, true, "move taken back"},
        {{TakeBack, Redo}, true, "move played again"},
        {{TakeBack}, false, ""},  // nothing to take back
    };
    for (const auto& c : cases) {
        Controlled controlled(3);
        controlled.moves = c.moves;
        controlled.After(c.keys);
        EXPECT_EQ(controlled.notices.Text(kNow), c.notice) << "case " << (&c - cases);
    }
}
