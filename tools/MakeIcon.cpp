// Draws the game's icon: the hero standing, facing right with his cigarette,
// drawn by the game's own pose code and blown up by whole pixels, centred on a
// black square like the game's screen. Writes it as a PNG.
// Usage: zoklad_make_icon SIZE FILE
#include <png.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/HeroImages.h"
#include "screen/Palette.h"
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
constexpr std::size_t kSmallestIcon = kHeroHeight;
constexpr std::size_t kLargestIcon = 1024;

using Picture = std::array<std::array<int, kHeroWidth>, kHeroHeight>;  // colour indices, row by row

Picture DrawHero() {
    ResetPlatform();
    SetTextColour(kTextColourByThen);
    ImageArray strideLeft, strideRight, blank, tumble, standLeft, standRight, blast;
    BuildImages(strideLeft, strideRight, blank, tumble, standLeft, standRight, blast);
    StampHero(kHeroMargin, kHeroMargin, standRight, StampAction::Xor);
    Picture hero{};
    for (std::size_t y = 0; y < kHeroHeight; ++y) {
        for (std::size_t x = 0; x < kHeroWidth; ++x) {
            hero[y][x] = ActiveScreen().Pixel(static_cast<int>(x), static_cast<int>(y));
        }
    }
    return hero;
}

// Each hero pixel becomes a block of the largest whole size that fits, so the
// icon stays as crisp as the screen; the rest of the square is black.
std::vector<png_byte> IconRgb(const Picture& hero, std::size_t size) {
    const std::size_t block = size / kHeroHeight;
    const std::size_t left = (size - kHeroWidth * block) / 2;
    const std::size_t top = (size - kHeroHeight * block) / 2;
    std::vector<png_byte> rgb(size * size * 3, 0);
    for (std::size_t y = 0; y < kHeroHeight * block; ++y) {
        for (std::size_t x = 0; x < kHeroWidth * block; ++x) {
            const Rgb& c = kPalette[static_cast<std::size_t>(hero[y / block][x / block])];
            const std::size_t at = ((top + y) * size + left + x) * 3;
            rgb[at] = c.r;
            rgb[at + 1] = c.g;
            rgb[at + 2] = c.b;
        }
    }
    return rgb;
}

void WritePng(const std::string& path, std::size_t size, std::vector<png_byte>& rgb) {
    std::vector<png_bytep> rows(size);
    for (std::size_t y = 0; y < size; ++y) rows[y] = &rgb[y * size * 3];
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to the setjmp below.
    volatile bool encoded = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        const auto side = static_cast<png_uint_32>(size);
        png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        encoded = true;
    }
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        std::remove(path.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

std::size_t ParseSize(std::string_view text) {
    std::size_t size = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || stop != text.data() + text.size() || size < kSmallestIcon || size > kLargestIcon) {
        throw std::runtime_error("the size must be a whole number from " + std::to_string(kSmallestIcon) + " to " +
                                 std::to_string(kLargestIcon) + ", not \"" + std::string(text) + "\"");
    }
    return size;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zoklad_make_icon SIZE FILE\n", stderr);
        return 2;
    }
    try {
        const std::size_t size = ParseSize(argv[1]);
        std::vector<png_byte> rgb = IconRgb(DrawHero(), size);
        WritePng(argv[2], size, rgb);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zoklad_make_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
