// The screen: its drawing operations on the cases the game depends on; what it
// says it changed, held against its pixels; and its circles and stamps against
// plain references.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "screen/Screen.h"

void PrintTo(const ScreenArea& a, std::ostream* out) {
    *out << "[" << a.left << ", " << a.right << ") x [" << a.top << ", " << a.bottom << ")";
}

namespace {

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;
using Pixels = std::array<std::uint8_t, kW * kH>;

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

// ---------------------------------------------------------------------------
// What the screen says it changed, held against its pixels compared one by one
// before and after: for every drawing operation, on the screen and across its
// edges, the area holds every pixel that changed; and where every pixel an
// operation draws into shows it, the area is no bigger than that.

constexpr ScreenArea kWhole{0, 0, kW, kH};

// The smallest rectangle around every pixel that differs.
ScreenArea Differing(const Pixels& before, const Pixels& after) {
    ScreenArea d{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (before[y * kW + x] != after[y * kW + x])
                d = {std::min(d.left, x), std::min(d.top, y), std::max(d.right, x + 1), std::max(d.bottom, y + 1)};
    return d.Empty() ? ScreenArea{} : d;
}

testing::AssertionResult Holds(const ScreenArea& area, const ScreenArea& changed) {
    if (changed.Empty()) return testing::AssertionSuccess();
    if (area.left <= changed.left && area.top <= changed.top && area.right >= changed.right &&
        area.bottom >= changed.bottom)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(area) << " leaves out part of "
                                       << testing::PrintToString(changed);
}

// Every pixel of colour 5: ink of any other colour shows wherever it lands.
void Plain(Screen& s) { s.Fill(0, 0, 5); }

// Bands of 16 rows whose colours differ from the band below and are never 0, so
// that a scroll or a clear changes every pixel it moves or blanks.
void Banded(Screen& s) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) s.SetPixel(x, y, (y / 16 + x) % 15 + 1);
}

// A capture of w x h pixels of one colour, none of them 0 unless the colour is.
ImageArray Solid(int w, int h, int colour) {
    Screen s;
    for (int x = 0; x < w; ++x) s.DrawLine(x, 0, x, h - 1, colour);
    ImageArray image;
    s.Capture(0, 0, w - 1, h - 1, image);
    return image;
}

struct Case {
    const char* name;
    std::function<void(Screen&)> setUp;
    std::function<void(Screen&)> draw;
    // Every pixel the operation draws into changes, so the area is exactly theirs.
    bool exact;
};

std::vector<Case> Cases() {
    const ImageArray ones = Solid(20, 30, 9), zeros = Solid(20, 30, 0);
    auto rows = [](int n) {
        return [n](Screen& s) {
            for (int i = 0; i < n; ++i) s.PrintLine("");
        };
    };
    return {
        {"pixel", Plain, [](Screen& s) { s.SetPixel(100, 200, 12); }, true},
        {"pixel in the far corner", Plain, [](Screen& s) { s.SetPixel(639, 479, 12); }, true},
        {"pixel off the left", Plain, [](Screen& s) { s.SetPixel(-1, 200, 12); }, true},
        {"pixel off the bottom", Plain, [](Screen& s) { s.SetPixel(100, 480, 12); }, true},
        {"line", Plain, [](Screen& s) { s.DrawLine(10, 20, 200, 50, 12); }, true},
        {"steep line drawn backwards", Plain, [](Screen& s) { s.DrawLine(300, 400, 290, 10, 12); }, true},
        {"line to the edges", Plain, [](Screen& s) { s.DrawLine(0, 479, 639, 0, 12); }, true},
        {"line across every edge", Plain, [](Screen& s) { s.DrawLine(-50, -80, 700, 530, 12); }, false},
        {"line off the screen", Plain, [](Screen& s) { s.DrawLine(-10, -10, -1, -100, 12); }, true},
        {"circle", Plain, [](Screen& s) { s.DrawCircle(320, 240, 50, 12); }, true},
        {"squashed circle", Plain,
         [](Screen& s) {
             s.SetCircleAspect(0.5f);
             s.DrawCircle(320, 240, 90, 12);
         },
         true},
        {"circle on a corner", Plain, [](Screen& s) { s.DrawCircle(0, 0, 30, 12); }, true},
        {"circle around the screen", Plain, [](Screen& s) { s.DrawCircle(320, 240, 500, 12); }, false},
        {"circle mostly off the left", Plain, [](Screen& s) { s.DrawCircle(-100, 240, 110, 12); }, false},
        {"circle off the screen", Plain, [](Screen& s) { s.DrawCircle(-100, -100, 20, 12); }, true},
        {"fill inside a box",
         [](Screen& s) {
             Plain(s);
             for (int y = 100; y <= 150; y += 50) s.DrawLine(200, y, 260, y, 1);
             for (int x = 200; x <= 260; x += 60) s.DrawLine(x, 100, x, 150, 1);
         },
         [](Screen& s) { s.Fill(230, 120, 12); }, true},
        {"fill of the whole screen", Plain, [](Screen& s) { s.Fill(639, 0, 12); }, true},
        {"fill from its own colour", Plain, [](Screen& s) { s.Fill(10, 10, 5); }, true},
        {"fill off the screen", Plain, [](Screen& s) { s.Fill(-1, 10, 12); }, true},
        {"stamp XOR", Plain, [ones](Screen& s) { s.Stamp(100, 100, ones, StampAction::Xor); }, true},
        {"stamp AND", Plain, [zeros](Screen& s) { s.Stamp(100, 100, zeros, StampAction::And); }, true},
        {"stamp XOR across the top left", Plain, [ones](Screen& s) { s.Stamp(-7, -12, ones, StampAction::Xor); }, true},
        {"stamp AND across the bottom right", Plain, [zeros](Screen& s) { s.Stamp(630, 460, zeros, StampAction::And); },
         true},
        {"stamp off the right", Plain, [ones](Screen& s) { s.Stamp(640, 100, ones, StampAction::Xor); }, true},
        {"stamp off the top", Plain, [zeros](Screen& s) { s.Stamp(100, -30, zeros, StampAction::And); }, true},
        {"print", Plain, [](Screen& s) { s.PrintLine("Zok #"); }, true},
        {"print past column 80", Plain, [](Screen& s) { s.PrintLine(std::string(83, '#')); }, true},
        {"scroll",
         [rows](Screen& s) {
             rows(28)(s);
             Banded(s);
         },
         [](Screen& s) { s.PrintLine(""); }, true},
        {"clear", Banded, [](Screen& s) { s.ClearScreen(); }, true},
        {"screen mode", Banded, [](Screen& s) { s.SetScreenMode(); }, true},
    };
}

TEST(ScreenChanges, EachOperationOnAndAcrossTheEdgesAgainstItsPixels) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.TrackChanges();
        c.setUp(s);
        const Pixels before = s.Pixels();
        const std::uint64_t version = s.Version();
        c.draw(s);
        const ScreenArea changed = Differing(before, s.Pixels()), area = s.ChangedSince(version);
        EXPECT_TRUE(Holds(area, changed));
        EXPECT_TRUE(Holds(kWhole, area));
        if (c.exact) {
            EXPECT_EQ(area, changed);
        }
    }
}

TEST(ScreenChanges, SinceAVersionHoldsOnlyWhatCameAfter) {
    Screen s;
    s.TrackChanges();
    const std::uint64_t start = s.Version();
    s.SetPixel(10, 10, 3);
    const std::uint64_t between = s.Version();
    s.SetPixel(600, 400, 3);
    s.SetPixel(20, 300, 3);
    EXPECT_EQ(s.ChangedSince(start), (ScreenArea{10, 10, 601, 401}));
    EXPECT_EQ(s.ChangedSince(between), (ScreenArea{20, 300, 601, 401}));
    EXPECT_TRUE(s.ChangedSince(s.Version()).Empty());
    // Nothing drawn, nothing changed: the version stays.
    s.SetTextColour(4);
    s.SetCircleAspect(0.5f);
    EXPECT_TRUE(s.ChangedSince(s.Version()).Empty());
}

TEST(ScreenChanges, FurtherBackThanRememberedIsTheWholeScreen) {
    Screen s;
    s.TrackChanges();
    const std::uint64_t start = s.Version();
    for (int i = 0; i < 5000; ++i) s.SetPixel(1, 1, i & 15);
    EXPECT_EQ(s.ChangedSince(start), kWhole);
    EXPECT_EQ(s.ChangedSince(s.Version() - 1000), (ScreenArea{1, 1, 2, 2}));
}

// A screen remembers its changes only once a presenter asks it to; until then,
// and for any version from before, the whole screen is what changed.
TEST(ScreenChanges, OnlyTrackedFromWhenAsked) {
    Screen s;
    const std::uint64_t untracked = s.Version();
    s.SetPixel(10, 10, 3);
    EXPECT_EQ(s.ChangedSince(untracked), kWhole);
    EXPECT_TRUE(s.ChangedSince(s.Version()).Empty());
    s.TrackChanges();
    const std::uint64_t tracked = s.Version();
    s.SetPixel(20, 30, 3);
    EXPECT_EQ(s.ChangedSince(untracked), kWhole);
    EXPECT_EQ(s.ChangedSince(tracked), (ScreenArea{20, 30, 21, 31}));
    // Asking again changes nothing.
    s.TrackChanges();
    EXPECT_EQ(s.ChangedSince(tracked), (ScreenArea{20, 30, 21, 31}));
}

// A reset screen is as new, at its first version, and a window holding it goes on
// being told exactly what changed.
TEST(ScreenChanges, AResetScreenStaysTracked) {
    Screen fresh;
    Screen s;
    s.TrackChanges();
    s.SetTextColour(4);
    s.PrintLine("Zok");
    s.SetCircleAspect(0.5f);
    s.Reset();
    EXPECT_EQ(s.Version(), fresh.Version());
    EXPECT_EQ(s.Pixels(), fresh.Pixels());
    EXPECT_EQ(s.TextRows(), fresh.TextRows());
    EXPECT_EQ(s.TextColour(), fresh.TextColour());
    EXPECT_EQ(s.CursorRow(), fresh.CursorRow());
    EXPECT_EQ(s.CursorColumn(), fresh.CursorColumn());
    s.DrawCircle(100, 100, 10, 2);
    fresh.DrawCircle(100, 100, 10, 2);
    EXPECT_EQ(s.Pixels(), fresh.Pixels()) << "the aspect was for one circle and went with the reset";
    const std::uint64_t version = s.Version();
    s.SetPixel(5, 6, 7);
    EXPECT_EQ(s.ChangedSince(version), (ScreenArea{5, 6, 6, 7}));
    EXPECT_EQ(s.ChangedSince(0), kWhole);
}

// Random operations of every kind, anywhere on and around the screen, each held to
// its pixels, and the latest runs of them together from several versions back.
TEST(ScreenChanges, RandomRunsOfEveryOperation) {
    std::mt19937 random(19);
    auto anywhere = [&](int limit) { return std::uniform_int_distribution<int>(-120, limit + 120)(random); };
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    Screen s;
    s.TrackChanges();
    Banded(s);
    struct Seen {
        std::uint64_t version;
        Pixels pixels;
    };
    std::vector<Seen> seen;
    for (int step = 0; step < 400; ++step) {
        const Pixels before = s.Pixels();
        const std::uint64_t version = s.Version();
        const int kind = pick(0, 7), colour = pick(-1, 15);
        switch (kind) {
            case 0: s.SetPixel(anywhere(kW), anywhere(kH), colour); break;
            case 1: s.DrawLine(anywhere(kW), anywhere(kH), anywhere(kW), anywhere(kH), colour); break;
            case 2:
                if (pick(0, 1)) s.SetCircleAspect(pick(1, 300) / 100.0f);
                s.DrawCircle(anywhere(kW), anywhere(kH), pick(-5, 400), colour);
                break;
            case 3: s.Fill(anywhere(kW), anywhere(kH), colour); break;
            case 4:
            case 5: {
                ImageArray image;
                const int x = pick(0, kW - 40), y = pick(0, kH - 31);
                s.Capture(x, y, x + pick(0, 39), y + pick(0, 30), image);
                s.Stamp(anywhere(kW), anywhere(kH), image, kind == 4 ? StampAction::And : StampAction::Xor);
                break;
            }
            case 6: s.PrintLine(std::string(pick(0, 100), static_cast<char>(pick(32, 126)))); break;
            case 7:
                if (pick(0, 20) == 0) s.ClearScreen();
                break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(kind));
        ASSERT_TRUE(Holds(s.ChangedSince(version), Differing(before, s.Pixels())));
        if (step % 25 == 0) seen.push_back({s.Version(), s.Pixels()});
    }
    for (const Seen& then : seen) {
        SCOPED_TRACE("since version " + std::to_string(then.version));
        EXPECT_TRUE(Holds(s.ChangedSince(then.version), Differing(then.pixels, s.Pixels())));
    }
}

// ---------------------------------------------------------------------------
// Circles and stamps drawn by the screen against a plain reference that tests
// every pixel against the screen's bounds, on and across every edge and corner.

// A screen where every pixel shows which colour bits an AND or XOR changed.
Screen Patterned() {
    Screen s;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            s.SetPixel(static_cast<float>(x), static_cast<float>(y), (x * 5 + y * 3 + x / 7) & 15);
    return s;
}

void ReferencePlot(Pixels& p, int x, int y, int colour) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) p[y * kW + x] = static_cast<std::uint8_t>(colour);
}

// The midpoint circle plotted point by point, squashed by s(v) = (A·v + 128) div 256.
void ReferenceCircle(Pixels& p, int x0, int y0, int r, int a, int colour) {
    auto s = [a](int v) { return a == 0 ? v : (a * v + 128) / 256; };
    int x = 0, y = r, d = 1 - r;
    for (;;) {
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                ReferencePlot(p, x0 + sx * x, y0 + sy * s(y), colour);
                ReferencePlot(p, x0 + sx * y, y0 + sy * s(x), colour);
            }
        }
        if (x >= y) break;
        if (d >= 0) {
            d += 2 - 2 * y;
            --y;
        }
        d += 2 * x + 3;
        ++x;
    }
}

// Names the first differing pixel and counts the rest, rather than printing screens.
testing::AssertionResult SameScreen(const Pixels& actual, const Pixels& expected) {
    int differ = 0, first = -1;
    for (int i = 0; i < kW * kH; ++i) {
        if (actual[i] != expected[i]) {
            if (first < 0) first = i;
            ++differ;
        }
    }
    if (differ == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differ << " pixels differ, first at (" << first % kW << ", " << first / kW
                                       << "): " << int{actual[first]} << " instead of " << int{expected[first]};
}

struct CircleCase {
    int x0, y0, r;
    float aspect;
};

std::vector<CircleCase> CircleCases() {
    const float aspects[] = {0, 0.99f, 0.5f, 0.1f, 1, 1.5f, -0.5f};
    const int radii[] = {-3, 0, 1, 2, 5, 30, 50, 70, 90, 120, 239, 240, 241, 320, 400, 800};
    const std::pair<int, int> centres[] = {{320, 240},    {20, 65},           {25, 65},     {0, 0},     {kW - 1, 0},
                                           {0, kH - 1},   {kW - 1, kH - 1},   {320, 0},     {0, 240},   {kW - 1, 240},
                                           {320, kH - 1}, {-1, 240},          {kW, 240},    {320, -1},  {320, kH},
                                           {-60, -60},    {kW + 60, kH + 60}, {-2000, 240}, {320, 5000}};
    std::vector<CircleCase> cases;
    for (float aspect : aspects) {
        const int a = static_cast<int>(std::nearbyint(256.0f * aspect));
        for (int r : radii) {
            for (const auto& [x0, y0] : centres) cases.push_back({x0, y0, r, aspect});
            // Touching each edge from inside, and one pixel over it.
            const int half = std::abs(a == 0 ? r : (a * r + 128) / 256), across = std::abs(r);
            for (int over : {0, 1}) {
                cases.push_back({across - over, 240, r, aspect});
                cases.push_back({kW - 1 - across + over, 240, r, aspect});
                cases.push_back({320, half - over, r, aspect});
                cases.push_back({320, kH - 1 - half + over, r, aspect});
                cases.push_back({across - over, half - over, r, aspect});
                cases.push_back({kW - 1 - across + over, kH - 1 - half + over, r, aspect});
            }
        }
    }
    return cases;
}

TEST(ScreenFastPath, CirclesMatchAPlainPlotOnAndAcrossEveryEdge) {
    const Screen background = Patterned();
    for (const CircleCase& c : CircleCases()) {
        Screen s = background;
        if (c.aspect != 0) s.SetCircleAspect(c.aspect);
        s.DrawCircle(static_cast<float>(c.x0), static_cast<float>(c.y0), static_cast<float>(c.r), 9);
        Pixels expected = background.Pixels();
        ReferenceCircle(expected, c.x0, c.y0, c.r, static_cast<int>(std::nearbyint(256.0f * c.aspect)), 9);
        EXPECT_TRUE(SameScreen(s.Pixels(), expected))
            << "centre " << c.x0 << "," << c.y0 << " radius " << c.r << " aspect " << c.aspect;
    }
}

// A w × h capture of varied colours (all sixteen, every bit plane busy), and the
// colours it holds, row by row.
struct Picture {
    int w, h;
    ImageArray image;
    std::vector<int> colours;
};

Picture MakePicture(int w, int h) {
    Screen source;
    Picture p{w, h, {}, {}};
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int colour = (i * 7 + j * 3 + i * j) & 15;
            source.SetPixel(i, j, colour);
            p.colours.push_back(colour);
        }
    }
    source.Capture(0, 0, w - 1, h - 1, p.image);
    return p;
}

void ReferenceStamp(Pixels& p, const Picture& picture, int left, int top, StampAction action) {
    for (int j = 0; j < picture.h; ++j) {
        for (int i = 0; i < picture.w; ++i) {
            const int x = left + i, y = top + j;
            if (x < 0 || x >= kW || y < 0 || y >= kH) continue;
            const int colour = picture.colours[j * picture.w + i];
            std::uint8_t& pixel = p[y * kW + x];
            pixel = static_cast<std::uint8_t>(action == StampAction::And ? (pixel & colour) : (pixel ^ colour));
        }
    }
}

// Positions along one axis for a picture `size` long on a screen `limit` long:
// wholly off before, across the near edge, touching it, inside, touching and
// across the far edge, wholly off after, and far away on both sides.
std::vector<int> Positions(int size, int limit) {
    return {-100000, -size - 3,        -size,        -size + 1,        -size / 2, -1,    0,         1,
            100,     limit - size - 1, limit - size, limit - size + 1, limit - 1, limit, limit + 7, 100000};
}

TEST(ScreenFastPath, StampsMatchAPlainCombineOnAcrossAndOffEveryEdge) {
    const Screen background = Patterned();
    // The hero's 11 × 26; whole and partial plane bytes; one pixel; a full image
    // array; a row as wide as the screen, and a tall narrow one.
    const std::pair<int, int> sizes[] = {{11, 26}, {8, 3},   {9, 4},   {16, 2}, {17, 5},
                                         {1, 1},   {64, 31}, {640, 1}, {3, 200}};
    for (const auto& [w, h] : sizes) {
        const Picture picture = MakePicture(w, h);
        for (int left : Positions(w, kW)) {
            for (int top : Positions(h, kH)) {
                for (StampAction action : {StampAction::And, StampAction::Xor}) {
                    Screen s = background;
                    s.Stamp(left, top, picture.image, action);
                    Pixels expected = background.Pixels();
                    ReferenceStamp(expected, picture, left, top, action);
                    EXPECT_TRUE(SameScreen(s.Pixels(), expected)) << w << " x " << h << " at " << left << "," << top
                                                                  << (action == StampAction::And ? " AND" : " XOR");
                }
            }
        }
    }
}

}  // namespace
