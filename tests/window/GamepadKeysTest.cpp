// A gamepad's stick as the arrows: where a lean starts and where it lets go.
#include <gtest/gtest.h>

#include "window/GamepadKeys.h"

namespace {

TEST(StickLean, LeansPastHalfWayAndLetsGoInsideAQuarter) {
    struct LeanCase {
        int lean;
        double push;
        int expected;
    };
    const LeanCase cases[] = {
        {0, 0, 0},     {0, 0.49, 0},   {0, 0.5, 1},    {0, -0.5, -1}, {0, 1, 1},
        {0, -1, -1},   {1, 0.4, 1},    {1, 0.25, 1},   {1, 0.24, 0},  {1, -0.24, 0},
        {1, -0.5, -1}, {-1, -0.4, -1}, {-1, -0.24, 0}, {-1, 1, 1},    {0, 0.4, 0},
    };
    for (const LeanCase& c : cases) EXPECT_EQ(StickLean(c.lean, c.push), c.expected) << c.lean << " " << c.push;
}

}  // namespace
