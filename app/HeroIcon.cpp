#include "app/HeroIcon.h"

#include <array>

#include "pictures/HeroImages.h"
#include "screen/Platform.h"
#include "screen/Services.h"

namespace {

// The poses' rectangle: columns x − 5 to x + 5, rows y − 5 to y + 20 of a stamp at (x, y).
constexpr std::size_t kHeroWidth = 11;
constexpr std::size_t kHeroHeight = kSmallestIcon;
constexpr float kHeroMargin = 5;
// By the time the game draws the poses it has set light cyan, which the
// cigarette takes.
constexpr int kTextColourByThen = 11;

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
            hero[y][x] = static_cast<std::uint8_t>(ActiveScreen().Pixel(static_cast<int>(x), static_cast<int>(y)));
        }
    }
    ResetPlatform();
    return hero;
}

}  // namespace

// Each hero pixel becomes a block of the largest whole size that fits, so the
// icon stays as crisp as the screen; the rest of the square is black.
std::vector<std::uint8_t> HeroIcon(std::size_t side) {
    const Picture hero = DrawHero();
    const std::size_t block = side / kHeroHeight;
    const std::size_t left = (side - kHeroWidth * block) / 2;
    const std::size_t top = (side - kHeroHeight * block) / 2;
    std::vector<std::uint8_t> icon(side * side, 0);
    for (std::size_t y = 0; y < kHeroHeight * block; ++y) {
        for (std::size_t x = 0; x < kHeroWidth * block; ++x) {
            icon[(top + y) * side + left + x] = hero[y / block][x / block];
        }
    }
    return icon;
}
