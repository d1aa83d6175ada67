// How the picture is fitted into outputs of every shape: 4:3, centred, never
// cropped; whole multiples where the mode asks for them.
#include <gtest/gtest.h>

#include "window/Scaling.h"

namespace {

TEST(FitPicture, EachModeOnCommonOutputs) {
    struct Case {
        Scaling scaling;
        int width, height;
        PictureLayout expected;
    };
    const Case cases[] = {
        // Full HD: a 1440 x 1080 area; the whole multiple that fits is 2.
        {Scaling::Nearest, 1920, 1080, {{240, 0, 1440, 1080}, 1}},
        {Scaling::Sharp, 1920, 1080, {{240, 0, 1440, 1080}, 2}},
        {Scaling::Integer, 1920, 1080, {{320, 60, 1280, 960}, 1}},
        // 1024 x 768 is 4:3 already, 1.6 times the screen.
        {Scaling::Nearest, 1024, 768, {{0, 0, 1024, 768}, 1}},
        {Scaling::Sharp, 1024, 768, {{0, 0, 1024, 768}, 1}},
        {Scaling::Integer, 1024, 768, {{192, 144, 640, 480}, 1}},
        // Exactly three times: every mode the same.
        {Scaling::Sharp, 1920, 1440, {{0, 0, 1920, 1440}, 3}},
        {Scaling::Integer, 1920, 1440, {{0, 0, 1920, 1440}, 1}},
        // Tall and narrow: bars above and below.
        {Scaling::Nearest, 800, 1200, {{0, 300, 800, 600}, 1}},
        {Scaling::Integer, 800, 1200, {{80, 360, 640, 480}, 1}},
        // Smaller than the screen: no whole multiple fits, so every mode shrinks.
        {Scaling::Integer, 320, 240, {{0, 0, 320, 240}, 1}},
        {Scaling::Sharp, 320, 240, {{0, 0, 320, 240}, 1}},
        {Scaling::Integer, 1, 1, {{0, 0, 1, 0}, 1}},
    };
    for (const Case& c : cases) {
        const PictureLayout got = FitPicture(c.scaling, c.width, c.height);
        EXPECT_EQ(got, c.expected) << ScalingName(c.scaling) << " " << c.width << "x" << c.height << ": got "
                                   << got.area.x << "," << got.area.y << " " << got.area.w << "x" << got.area.h
                                   << " factor " << got.factor;
    }
}

TEST(FitPicture, NeverCroppedAlwaysCentredAndSharpNeverSmoothsMoreThanOneStep) {
    for (Scaling scaling : {Scaling::Sharp, Scaling::Integer, Scaling::Nearest}) {
        for (int width = 100; width <= 4000; width += 37) {
            for (int height = 100; height <= 3000; height += 41) {
                const PictureLayout got = FitPicture(scaling, width, height);
                const PictureRect& a = got.area;
                ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= width && a.y + a.h <= height)
                    << ScalingName(scaling) << " " << width << "x" << height;
                ASSERT_LE(std::abs((width - a.w) - 2 * a.x), 1) << width << "x" << height;
                ASSERT_LE(std::abs((height - a.h) - 2 * a.y), 1) << width << "x" << height;
                // 4:3 to within the rounding of one side.
                ASSERT_LE(std::abs(a.w * 3 - a.h * 4), 4) << width << "x" << height;
                if (scaling == Scaling::Sharp && a.w >= 640) {
                    // The crisp multiple is the largest not above the area, so the
                    // smooth step stretches each pixel by less than one more.
                    ASSERT_LE(640 * got.factor, a.w);
                    ASSERT_GT(640 * (got.factor + 1), a.w);
                }
            }
        }
    }
}

TEST(ScalingNames, ReadBackAndRefuseOthers) {
    for (Scaling scaling : {Scaling::Sharp, Scaling::Integer, Scaling::Nearest}) {
        EXPECT_EQ(ScalingNamed(ScalingName(scaling)), scaling);
    }
    EXPECT_EQ(ScalingNamed("Sharp"), std::nullopt);
    EXPECT_EQ(ScalingNamed(""), std::nullopt);
    EXPECT_EQ(ScalingNamed("linear"), std::nullopt);
}

}  // namespace
