#include "app/HeroIcon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pictures/HeroImages.h"
#include "screen/Platform.h"
#include "screen/Services.h"

namespace {

// The poses' rectangle: columns x − 5 to x + 5, rows y − 5 to y + 20 of a stamp at (x, y).
constexpr std::size_t kHeroWidth = 11;
constexpr std::size_t kHeroHeight = 26;
constexpr float kHeroMargin = 5;
// By the time the game draws the poses it has set light cyan, which the
// cigarette takes.
constexpr int kTextColourByThen = 11;
// The hero's own blue stands out from the black by 1.6:1 only, too little on a
// desktop's panel; the icon draws him in the light blue of the rings, 4.1:1.
constexpr std::uint8_t kFigure = 1;
constexpr std::uint8_t kIconFigure = 9;
// Below the poses' own size, an icon pixel takes the figure's colour that covers
// most of it, once the figure covers a quarter of it: thin lines stay whole.
constexpr double kCovered = 0.25;

using Picture = std::array<std::array<std::uint8_t, kHeroWidth>, kHeroHeight>;

Picture DrawHero() {
    ResetPlatform();
    SetTextColour(kTextColourByThen);
    ImageArray strideLeft, strideRight, blank, tumble, standLeft, standRight, blast;
    BuildImages(strideLeft, strideRight, blank, tumble, standLeft, standRight, blast);
    StampHero(kHeroMargin, kHeroMargin, standRight, StampAction::Xor);
    Picture hero{};
    for (std::size_t y = 0; y < kHeroHeight; ++y) {
        for (std::size_t x = 0; x < kHeroWidth; ++x) {
            const auto colour =
                static_cast<std::uint8_t>(ActiveScreen().Pixel(static_cast<int>(x), static_cast<int>(y)));
            hero[y][x] = colour == kFigure ? kIconFigure : colour;
        }
    }
    ResetPlatform();
    return hero;
}

// The colour of the icon's pixel that covers the poses' pixels from `left` to
// `right` across and from `top` to `bottom` down, in fractions of them.
std::uint8_t Covering(const Picture& hero, double left, double right, double top, double bottom) {
    std::array<double, 16> covered{};
    for (auto y = static_cast<std::size_t>(top); y < kHeroHeight && static_cast<double>(y) < bottom; ++y) {
        for (auto x = static_cast<std::size_t>(left); x < kHeroWidth && static_cast<double>(x) < right; ++x) {
            const auto at = static_cast<double>(x), row = static_cast<double>(y);
            const double across = std::min(at + 1, right) - std::max(at, left);
            const double down = std::min(row + 1, bottom) - std::max(row, top);
            if (hero[y][x] != 0) covered[hero[y][x] & 15] += across * down;
        }
    }
    const auto most = std::max_element(covered.begin(), covered.end());
    double all = 0;
    for (const double part : covered) all += part;
    if (all < kCovered * (right - left) * (bottom - top)) return 0;
    return static_cast<std::uint8_t>(most - covered.begin());
}

}  // namespace

// From the poses' own size up, each hero pixel becomes a block of the largest
// whole size that fits, so the icon stays as crisp as the screen; below it, the
// figure is shrunk to fit. The rest of the square is black.
std::vector<std::uint8_t> HeroIcon(std::size_t side) {
    const Picture hero = DrawHero();
    const double fits = static_cast<double>(side) / static_cast<double>(kHeroHeight);
    const double scale = fits >= 1 ? std::floor(fits) : fits;
    const auto width = static_cast<std::size_t>(std::ceil(static_cast<double>(kHeroWidth) * scale));
    const auto height = static_cast<std::size_t>(std::ceil(static_cast<double>(kHeroHeight) * scale));
    const std::size_t left = (side - width) / 2;
    const std::size_t top = (side - height) / 2;
    std::vector<std::uint8_t> icon(side * side, 0);
    for (std::size_t y = 0; y < height; ++y) {
        const auto down = static_cast<double>(y);
        for (std::size_t x = 0; x < width; ++x) {
            const auto across = static_cast<double>(x);
            icon[(top + y) * side + left + x] =
                Covering(hero, across / scale, (across + 1) / scale, down / scale, (down + 1) / scale);
        }
    }
    return icon;
}
