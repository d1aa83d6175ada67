// The display's palettes held to what they are for: each pair of colours the
// player must tell apart stays apart, as the vision each set is for sees it.
// Vision is simulated with Machado, Oliveira and Fernandes (2009) at full
// severity, on linear sRGB; a difference is CIEDE2000 in CIELAB under D65.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "screen/Palette.h"
#include "window/Palettes.h"

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
    const char* name;
    Matrix simulation;
};

const Vision kNormal{"normal vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
const Vision kProtanopia{
    "protanopia",
    {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}};
const Vision kDeuteranopia{
    "deuteranopia",
    {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}};
const Vision kTritanopia{
    "tritanopia",
    {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}};

struct Lab {
    double l, a, b;
};

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The colour as `vision` sees it, in CIELAB.
Lab Seen(Rgb colour, const Vision& vision) {
    const std::array<double, 3> linear{Linear(colour.r), Linear(colour.g), Linear(colour.b)};
    std::array<double, 3> seen{};
    for (int i = 0; i < 3; ++i) {
        double sum = 0;
        for (int j = 0; j < 3; ++j) sum += vision.simulation[i][j] * linear[j];
        seen[i] = std::clamp(sum, 0.0, 1.0);
    }
    const auto [r, g, b] = seen;
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        constexpr double kDelta = 6.0 / 29;
        return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Hue in degrees, 0 to 360.
double Hue(double b, double a) {
    if (a == 0 && b == 0) return 0;
    const double h = std::atan2(b, a) * 180 / std::numbers::pi;
    return h < 0 ? h + 360 : h;
}

// CIEDE2000, as Sharma, Wu and Dalal (2005) give it.
double DeltaE2000(const Lab& one, const Lab& two) {
    const double c7 = std::pow((std::hypot(one.a, one.b) + std::hypot(two.a, two.b)) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * one.a, a2 = (1 + g) * two.a;
    const double c1 = std::hypot(a1, one.b), c2 = std::hypot(a2, two.b);
    const double h1 = Hue(one.b, a1), h2 = Hue(two.b, a2);
    double dh = 0;
    if (c1 * c2 != 0) dh = h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 < -180 ? h2 - h1 + 360 : h2 - h1;
    const double dL = two.l - one.l, dC = c2 - c1;
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(Radians(dh / 2));
    const double l = (one.l + two.l) / 2, c = (c1 + c2) / 2;
    double h = h1 + h2;
    if (c1 * c2 != 0) h = std::abs(h1 - h2) <= 180 ? h / 2 : h < 360 ? (h + 360) / 2 : (h - 360) / 2;
    const double t = 1 - 0.17 * std::cos(Radians(h - 30)) + 0.24 * std::cos(Radians(2 * h)) +
                     0.32 * std::cos(Radians(3 * h + 6)) - 0.20 * std::cos(Radians(4 * h - 63));
    const double turn = 30 * std::exp(-std::pow((h - 275) / 25, 2));
    const double c7mean = std::pow(c, 7);
    const double rc = 2 * std::sqrt(c7mean / (c7mean + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(l - 50, 2) / std::sqrt(20 + std::pow(l - 50, 2));
    const double sc = 1 + 0.045 * c, sh = 1 + 0.015 * c * t;
    const double rt = -std::sin(Radians(2 * turn)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// The game's colours that sit side by side in play and mean different things.
struct Pair {
    int one, two;
    const char* why;
};
constexpr Pair kPairs[] = {
    {4, 2, "red against green"},
    {4, 10, "a red ring against the box"},
    {9, 4, "the large blast's light-blue rings against its red ones"},
    {9, 10, "a light-blue ring against the box"},
    {10, 8, "the box against the ledges"},
    {1, 8, "the hero against the ledges"},
    {1, 0, "the hero against the black"},
    {4, 0, "a red ring against the black"},
    {9, 0, "a light-blue ring against the black"},
    {8, 0, "the ledges against the black"},
    {3, 0, "the title's cyan against the black"},
    {11, 0, "the text against the black"},
};

// A difference any player sees at a glance, on a line one pixel wide.
constexpr double kApart = 30;

// The smallest difference of the pairs as `vision` sees `palette`, and which pair.
std::pair<double, const Pair*> Closest(const DisplayPalette& palette, const Vision& vision) {
    std::pair<double, const Pair*> closest{INFINITY, nullptr};
    for (const Pair& pair : kPairs) {
        const double apart =
            DeltaE2000(Seen(palette.colours[pair.one], vision), Seen(palette.colours[pair.two], vision));
        if (apart < closest.first) closest = {apart, &pair};
    }
    return closest;
}

double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

// WCAG's contrast ratio.
double Contrast(Rgb one, Rgb two) {
    const double a = Luminance(one), b = Luminance(two);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

const DisplayPalette& Named(const char* name) {
    const DisplayPalette* palette = PaletteNamed(name);
    EXPECT_NE(palette, nullptr) << name;
    return palette ? *palette : GamePalette();
}

}  // namespace

TEST(PalettesTest, TheMeasureIsCiede2000AsPublished) {
    // Sharma, Wu and Dalal's test data, pairs 1, 7, 17 and 25.
    const std::tuple<Lab, Lab, double> published[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const auto& [one, two, want] : published) EXPECT_NEAR(DeltaE2000(one, two), want, 5e-5);
}

TEST(PalettesTest, TheGamesOwnComeFirstAndEachIsNamedOnce) {
    ASSERT_FALSE(DisplayPalettes().empty());
    EXPECT_EQ(&DisplayPalettes().front(), &GamePalette());
    EXPECT_EQ(std::memcmp(GamePalette().colours.data(), kPalette.data(), sizeof kPalette), 0);
    std::set<std::string_view> names;
    for (const DisplayPalette& palette : DisplayPalettes()) {
        EXPECT_TRUE(names.insert(palette.name).second) << palette.name;
        EXPECT_EQ(PaletteNamed(palette.name), &palette);
        EXPECT_FALSE(palette.description.empty()) << palette.name;
        // The background stays black in each.
        EXPECT_EQ(Luminance(palette.colours[0]), 0) << palette.name;
    }
    EXPECT_EQ(PaletteNamed("Game"), nullptr);
    EXPECT_EQ(PaletteNamed(""), nullptr);
    EXPECT_EQ(PaletteNames("or"), "game, red-green, blue-yellow or high-contrast");
}

// Each set keeps every pair apart for the vision it is for, and in normal vision
// too; the game's own colours do not for some, which is what the sets are for.
TEST(PalettesTest, EachKeepsThePairsApartForTheVisionItIsFor) {
    const struct {
        const char* palette;
        std::vector<const Vision*> visions;
    } cases[] = {
        {"red-green", {&kNormal, &kProtanopia, &kDeuteranopia}},
        {"blue-yellow", {&kNormal, &kTritanopia}},
        {"high-contrast", {&kNormal}},
    };
    for (const auto& [name, visions] : cases) {
        for (const Vision* vision : visions) {
            const auto [apart, pair] = Closest(Named(name), *vision);
            EXPECT_GE(apart, kApart) << name << " in " << vision->name << ": " << pair->why;
        }
    }
    for (const Vision* vision : {&kDeuteranopia, &kTritanopia}) {
        EXPECT_LT(Closest(GamePalette(), *vision).first, kApart) << vision->name;
    }
}

TEST(PalettesTest, HighContrastIsSevenToOneAgainstBlack) {
    const DisplayPalette& palette = Named("high-contrast");
    for (std::size_t i = 1; i < palette.colours.size(); ++i) {
        EXPECT_GE(Contrast(palette.colours[i], palette.colours[0]), 7) << "colour " << i;
    }
    // The game's hero is not: 1.6:1.
    EXPECT_LT(Contrast(kPalette[1], kPalette[0]), 2);
}
