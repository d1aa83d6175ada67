// The screen's drawing operations on the cases the game depends on.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

#include "screen/Screen.h"

namespace {

using Points = std::set<std::pair<int, int>>;

Points Lit(const Screen& s, int colour) {
    Points p;
    for (int y = 0; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x)
            if (s.Pixel(x, y) == colour) p.insert({x, y});
    return p;
}

struct LineCase {
    float x1, y1, x2, y2;
    Points expected;
};

TEST(ScreenLine, StepsAlongTheLongerAxisFromTheSmallerX) {
    // clang-format off
    const LineCase cases[] = {
        {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},       // either end given first
        {50, 50, 55, 40, {{50, 50}, {51, 49}, {51, 48}, {52, 47}, {52, 46}, {53, 45}, {53, 44}, {54, 43}, {54, 42},
                          {55, 41}, {55, 40}}},                        // steep, rising
        {45, 54, 47, 52, {{45, 54}, {46, 53}, {47, 52}}},             // diagonal
        {3, 7, 3, 7, {{3, 7}}},                                        // a single point
        {10.5f, 2, 12.5f, 2, {{10, 2}, {11, 2}, {12, 2}}},             // halves round to even
        {-2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},                       // off-screen part dropped
    };
    // clang-format on
    for (const LineCase& c : cases) {
        Screen s;
        s.DrawLine(c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(Lit(s, 9), c.expected) << "line " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST(ScreenLine, ColourMinusOneIsTheTextColour) {
    Screen s;
    s.SetTextColour(11);
    s.DrawLine(0, 0, 3, 0, kTextColourAsked);
    EXPECT_EQ(s.Pixel(3, 0), 11);
}

TEST(ScreenCircle, RadiusFiveIsTheHeroHead) {
    Screen s;
    s.DrawCircle(50, 50, 5, 1);
    const Points expected = {{48, 45}, {49, 45}, {50, 45}, {51, 45}, {52, 45}, {47, 46}, {53, 46},
                             {46, 47}, {54, 47}, {45, 48}, {55, 48}, {45, 49}, {55, 49}, {45, 50},
                             {55, 50}, {45, 51}, {55, 51}, {45, 52}, {55, 52}, {46, 53}, {54, 53},
                             {47, 54}, {53, 54}, {48, 55}, {49, 55}, {50, 55}, {51, 55}, {52, 55}};
    EXPECT_EQ(Lit(s, 1), expected);
}

TEST(ScreenCircle, AspectSquashesTheVerticalHalfAxisForOneCircleOnly) {
    Screen squashed, round;
    squashed.SetCircleAspect(0.99f);  // A = 253: s(90) = (253·90 + 128) div 256 = 89
    squashed.DrawCircle(320, 240, 90, 9);
    EXPECT_EQ(squashed.Pixel(320, 240 - 89), 9);
    EXPECT_EQ(squashed.Pixel(320, 240 + 89), 9);
    EXPECT_EQ(squashed.Pixel(320, 240 - 90), 0);
    EXPECT_EQ(squashed.Pixel(320 + 90, 240), 9);  // the horizontal half-axis is the radius

    squashed.DrawCircle(100, 240, 90, 4);  // the aspect is spent: a true circle
    EXPECT_EQ(squashed.Pixel(100, 240 - 90), 4);
    round.DrawCircle(100, 240, 90, 4);
    EXPECT_EQ(Lit(squashed, 4), Lit(round, 4));
}

TEST(ScreenCircle, OffScreenPointsAreSkipped) {
    // At the corner only the quarter that lies on the screen is drawn.
    Screen corner, middle;
    corner.DrawCircle(0, 0, 30, 4);
    middle.DrawCircle(100, 100, 30, 4);
    Points quarter;
    for (const auto& [x, y] : Lit(middle, 4))
        if (x >= 100 && y >= 100) quarter.insert({x - 100, y - 100});
    EXPECT_EQ(Lit(corner, 4), quarter);
    EXPECT_EQ(corner.Pixel(30, 0), 4);
}

TEST(ScreenFill, SpreadsOverEveryConnectedPixelNotOfTheColour) {
    Screen s;
    // An outline with a stray pixel of another colour inside it.
    s.DrawLine(10, 10, 20, 10, 10);
    s.DrawLine(20, 10, 20, 20, 10);
    s.DrawLine(20, 20, 10, 20, 10);
    s.DrawLine(10, 20, 10, 10, 10);
    s.SetPixel(15, 15, 8);
    s.Fill(12, 12, 10);
    EXPECT_EQ(s.Pixel(15, 15), 10);           // overpainted: only colour 10 bounds it
    EXPECT_EQ(Lit(s, 10).size(), 11u * 11u);  // the outline and all 81 inside
    EXPECT_EQ(s.Pixel(9, 15), 0);             // nothing leaks outside
}

TEST(ScreenFill, FromAPixelOfTheFillColourDoesNothing) {
    Screen s;
    s.SetPixel(5, 5, 3);
    s.Fill(5, 5, 3);
    EXPECT_EQ(Lit(s, 3).size(), 1u);
    s.Fill(-1, 5, 3);  // off the screen
    EXPECT_EQ(Lit(s, 3).size(), 1u);
}

TEST(ScreenCapture, SizeRuleAndRefusal) {
    EXPECT_EQ(CaptureBytes(11, 26), 212u);
    EXPECT_EQ(CaptureBytes(8, 1), 8u);
    EXPECT_EQ(CaptureBytes(9, 1), 12u);

    Screen s;
    ImageArray image;
    image.words.fill(7.0f);
    // 4 + 4·31·ceil(64/8) = 996 bytes fits; one more row does not.
    EXPECT_NO_THROW(s.Capture(0, 0, 63, 30, image));
    ImageArray untouched;
    untouched.words.fill(7.0f);
    EXPECT_THROW(s.Capture(0, 0, 63, 31, untouched), std::length_error);
    for (float w : untouched.words) EXPECT_EQ(w, 7.0f);
}

TEST(ScreenStamp, AndWithBlankClearsAndXorTwiceRestores) {
    Screen s;
    ImageArray blank, pattern;
    s.Capture(0, 0, 10, 25, blank);
    for (int i = 0; i < 11; ++i) s.SetPixel(static_cast<float>(i), static_cast<float>(i), i + 1);
    s.Capture(0, 0, 10, 25, pattern);

    Screen scene;
    for (float y = 100; y < 140; y += 1) scene.DrawLine(100, y, 130, y, 8);
    const auto before = scene.Pixels();
    scene.Stamp(105, 105, pattern, StampAction::Xor);
    EXPECT_EQ(scene.Pixel(110, 110), 8 ^ 6);
    scene.Stamp(105, 105, pattern, StampAction::Xor);
    EXPECT_EQ(scene.Pixels(), before);

    scene.Stamp(105, 105, blank, StampAction::And);
    EXPECT_EQ(scene.Pixel(105, 105), 0);
    EXPECT_EQ(scene.Pixel(115, 130), 0);
    EXPECT_EQ(scene.Pixel(104, 105), 8);  // just outside the rectangle
    EXPECT_EQ(scene.Pixel(116, 105), 8);
    EXPECT_EQ(scene.Pixel(105, 131), 8);
}

TEST(ScreenStamp, ClipsAtEveryEdge) {
    Screen s;
    for (float x = 0; x < 11; x += 1) s.DrawLine(x, 0, x, 25, 5);
    ImageArray solid;
    s.Capture(0, 0, 10, 25, solid);
    const std::pair<float, float> corners[] = {{-5, 100}, {635, 100}, {300, -20}, {300, 470}, {-10.6f, -25.4f}};
    for (const auto& [x, y] : corners) {
        Screen t;
        t.Stamp(x, y, solid, StampAction::Xor);
        int expected = 0;
        for (int j = 0; j < 26; ++j)
            for (int i = 0; i < 11; ++i) {
                const int px = static_cast<int>(std::nearbyint(x)) + i, py = static_cast<int>(std::nearbyint(y)) + j;
                expected += px >= 0 && px < 640 && py >= 0 && py < 480;
            }
        EXPECT_EQ(static_cast<int>(Lit(t, 5).size()), expected) << x << "," << y;
    }
}

TEST(ScreenReadPixel, OffTheScreenIsMinusOneAndCoordinatesRoundHalfToEven) {
    Screen s;
    s.SetPixel(2, 3, 12);
    EXPECT_EQ(s.ReadPixel(2.5f, 3), 12);     // 2.5 rounds to 2
    EXPECT_EQ(s.ReadPixel(1.5f, 3.4f), 12);  // 1.5 rounds to 2
    EXPECT_EQ(s.ReadPixel(3.5f, 3), 0);      // 3.5 rounds to 4
    EXPECT_EQ(s.ReadPixel(-0.5f, 0), 0);     // −0.5 rounds to 0, on the screen
    EXPECT_EQ(s.ReadPixel(-0.6f, 0), -1);
    EXPECT_EQ(s.ReadPixel(639.4f, 479), 0);
    EXPECT_EQ(s.ReadPixel(639.5f, 479), -1);  // 640
    EXPECT_EQ(s.ReadPixel(0, 480), -1);
}

TEST(ScreenText, GlyphsInTheTextColourOnBlackAndWrapAfterColumn80) {
    Screen s;
    s.SetTextColour(4);
    s.PrintLine(std::string(80, 'A') + "BC");
    EXPECT_EQ(s.TextRows()[0], std::string(80, 'A'));
    EXPECT_EQ(s.TextRows()[1], "BC");
    EXPECT_EQ(s.CursorRow(), 3);
    EXPECT_EQ(s.CursorColumn(), 1);
    // Glyph pixels are in colour 4 within row 1's cells and nowhere else.
    for (const auto& [x, y] : Lit(s, 4)) EXPECT_LT(y, 32);
    EXPECT_GT(Lit(s, 4).size(), 80u);

    Screen exact;
    exact.PrintLine(std::string(80, 'x'));  // exactly 80: no blank row after it
    EXPECT_EQ(exact.CursorRow(), 2);
}

TEST(ScreenText, ALineBreakOnRow29ScrollsRowsOneTo29PixelsIncluded) {
    Screen s;
    s.SetTextColour(14);
    for (int row = 1; row <= 28; ++row) s.PrintLine("row " + std::to_string(row));
    EXPECT_EQ(s.CursorRow(), 29);  // nothing has scrolled yet
    EXPECT_EQ(s.TextRows()[0], "row 1");
    s.SetPixel(5, 20, 9);   // a graphics pixel on text row 2
    s.SetPixel(5, 470, 9);  // and one on row 30, which never scrolls
    s.PrintLine("last");    // printed on row 29; its line break scrolls
    EXPECT_EQ(s.TextRows()[0], "row 2");
    EXPECT_EQ(s.TextRows()[26], "row 28");
    EXPECT_EQ(s.TextRows()[27], "last");
    EXPECT_EQ(s.TextRows()[28], "");
    EXPECT_EQ(s.CursorRow(), 29);
    EXPECT_EQ(s.Pixel(5, 4), 9);
    EXPECT_EQ(s.Pixel(5, 20), 0);
    EXPECT_EQ(s.Pixel(5, 470), 9);
    // "last" now stands on row 28 exactly as if printed there, and row 29 is blank.
    Screen fresh;
    fresh.SetTextColour(14);
    for (int row = 1; row <= 27; ++row) fresh.PrintLine("");
    fresh.PrintLine("last");
    for (int y = 432; y < 464; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(s.Pixel(x, y), fresh.Pixel(x, y)) << x << "," << y;
}

TEST(ScreenText, ClearAndScreenMode) {
    Screen s;
    EXPECT_EQ(s.TextColour(), 15);
    s.SetTextColour(3);
    s.PrintLine("hello");
    s.ClearScreen();
    EXPECT_TRUE(Lit(s, 0).size() == 640u * 480u);
    EXPECT_EQ(s.TextRows()[0], "");
    EXPECT_EQ(s.CursorRow(), 1);
    EXPECT_EQ(s.TextColour(), 3);  // a clear keeps the colour
    s.SetScreenMode();
    EXPECT_EQ(s.TextColour(), 15);
}

}  // namespace
