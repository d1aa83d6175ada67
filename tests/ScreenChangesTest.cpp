// What the screen says it changed, held against its pixels compared one by one
// before and after: for every drawing operation, on the screen and across its
// edges, the area holds every pixel that changed; and where every pixel an
// operation draws into shows it, the area is no bigger than that.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "screen/Screen.h"

// GoogleTest finds this through argument-dependent lookup, so it has to sit beside ScreenArea and
// not in the unnamed namespace below; there, failed comparisons would lose this form. The brackets
// show that right and bottom are exclusive: the single pixel (1, 1) prints as [1, 2) x [1, 2).
void PrintTo(const ScreenArea& a, std::ostream* out) {
    *out << "[" << a.left << ", " << a.right << ") x [" << a.top << ", " << a.bottom << ")";
}

namespace {

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;
using Pixels = std::array<std::uint8_t, kW * kH>;
constexpr ScreenArea kWhole{0, 0, kW, kH};

// The smallest rectangle around every pixel that differs.
ScreenArea Differing(const Pixels& before, const Pixels& after) {
    // Starts inside out, so the first differing pixel replaces all four sides. A lone change at
    // (100, 200) gives {100, 200, 101, 201}; the + 1 keeps right and bottom exclusive.
    ScreenArea d{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (before[y * kW + x] != after[y * kW + x])
                d = {std::min(d.left, x), std::min(d.top, y), std::max(d.right, x + 1), std::max(d.bottom, y + 1)};
    // With no difference the sides are still inside out; returning a default area gives "nothing
    // changed" a single form that EXPECT_EQ can compare.
    return d.Empty() ? ScreenArea{} : d;
}

// Tests containment, not equality: an area larger than the change passes. The order of arguments
// matters, the outer area coming first.
testing::AssertionResult Holds(const ScreenArea& area, const ScreenArea& changed) {
    // An empty area has no pixels to leave out, so its coordinates are not compared and even an
    // empty outer area holds it.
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
    // The remainder is 0 to 14, so colours run from 1 to 15. At x = 0, row 0 gets 1 and row 16
    // gets 2; pixels 16 rows apart differ by one step modulo 15 and so cannot match.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) s.SetPixel(x, y, (y / 16 + x) % 15 + 1);
}

// A capture of w x h pixels of one colour, none of them 0 unless the colour is.
ImageArray Solid(int w, int h, int colour) {
    // Drawn on a scratch screen, so the screen under test and its versions are untouched. Capture
    // takes inclusive corners, hence w - 1 and h - 1.
    Screen s;
    for (int x = 0; x < w; ++x) s.DrawLine(x, 0, x, h - 1, colour);
    ImageArray image;
    s.Capture(0, 0, w - 1, h - 1, image);
    return image;
}

// One row of the table. What setUp draws comes before the version is read and does not count as a
// change; only draw is measured.
struct Case {
    const char* name;
    std::function<void(Screen&)> setUp;
    std::function<void(Screen&)> draw;
    // Every pixel the operation draws into changes, so the area is exactly theirs.
    bool exact;
};

// The lambdas outlive this function, so they capture the images and rows by value. Over the plain
// 5 both stamps alter each pixel they cover: 5 XOR 9 is 12, and 5 AND 0 is 0. That is what lets
// the stamp cases be exact.
std::vector<Case> Cases() {
    const ImageArray ones = Solid(20, 30, 9), zeros = Solid(20, 30, 0);
    auto rows = [](int n) {
        return [n](Screen& s) {
            for (int i = 0; i < n; ++i) s.PrintLine("");
        };
    };
    // The three inexact cases have much of their shape beyond the edges, so the reported area may
    // exceed the visible change. The circle of radius 500 shows this best: the corners are only
    // 400 from its centre, so no pixel of it lands on the screen.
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
             // The sides enclose x 201 to 259 and y 101 to 149, so the fill should change exactly
             // {201, 101, 260, 150}.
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
             // The empty lines come first because they move the print position; the bands are then
             // painted over whatever that left on the screen.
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

}  // namespace
