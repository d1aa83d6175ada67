/*
 * Turns rectangles, text and palette pictures into the pixels of an image to lay over the picture.
 * All of it goes through one clipping fill: a glyph's set bits and a picture's indices each become
 * a square of `scale` by `scale` pixels, so nothing lands outside the image's area. Coordinates
 * are the window's, and the fill alone shifts them by the area's corner. The version goes up once,
 * when the canvas is made, so the drawing belongs before the image is next compared or shown.
 */
#include "window/Overlay.h"

#include <algorithm>
#include <cstddef>

#include "screen/Screen.h"

namespace {

// The game's text font, as the screen draws it: sixteen rows a character, top
// first, the most significant bit leftmost.
constexpr std::uint8_t kGlyphs[95][Screen::kCellHeight] = {
#include "screen/FontGlyphs.inc"
};
constexpr char kFirstGlyph = ' ';
constexpr char kLastGlyph = '~';

constexpr std::uint32_t kClear = 0;

// `rect` cut to `within`; empty when they do not meet.
PictureRect Within(PictureRect rect, const PictureRect& within) {
    const int left = std::max(rect.x, within.x), top = std::max(rect.y, within.y);
    const int right = std::min(rect.x + rect.w, within.x + within.w);
    const int bottom = std::min(rect.y + rect.h, within.y + within.h);
    // Rectangles that only touch count as apart: one ending at x 10 and one starting there give
    // left 10 and right 10.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

std::uint32_t WithAlpha(std::uint32_t argb, int alpha) {
    return (argb & 0x00ffffffu) | static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
}

OverlayCanvas::OverlayCanvas(OverlayImage& image, PictureRect area, const OverlayColours& colours)
    : image_(image), colours_(colours) {
    image_.area = area;
    // A negative side counts as 0; cast to size_t as it is, it would ask for a huge buffer.
    image_.pixels.assign(static_cast<std::size_t>(std::max(0, area.w)) * static_cast<std::size_t>(std::max(0, area.h)),
                         kClear);
    ++image_.version;
}

void OverlayCanvas::Fill(PictureRect rect, std::uint32_t argb) {
    const PictureRect& area = image_.area;
    const PictureRect cut = Within(rect, area);
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        // Overwrites rather than blends: a half-clear `argb` replaces what was there, alpha
        // included. An empty cut never reaches this line.
        const auto row = image_.pixels.begin() + static_cast<std::ptrdiff_t>(y - area.y) * area.w + (cut.x - area.x);
        std::fill(row, row + cut.w, argb);
    }
}

void OverlayCanvas::Text(int x, int y, int scale, std::string_view text, int colour) {
    const std::uint32_t argb = colours_[static_cast<std::size_t>(colour & 15)];
    for (const char c : text) {
        // Keeps the index within the 95 glyphs. A space has nothing to draw, and bytes above 127
        // fail one of the two tests whether char is signed or not.
        if (c > kFirstGlyph && c <= kLastGlyph) {
            const std::uint8_t* glyph = kGlyphs[c - kFirstGlyph];
            for (int row = 0; row < Screen::kCellHeight; ++row) {
                for (int column = 0; column < Screen::kCellWidth; ++column) {
                    if (((glyph[row] >> (Screen::kCellWidth - 1 - column)) & 1) == 0) continue;
                    Fill({x + column * scale, y + row * scale, scale, scale}, argb);
                }
            }
        }
        // Blank characters move on as well, which keeps the line as wide as TextWidth says.
        x += Screen::kCellWidth * scale;
    }
}

void OverlayCanvas::Picture(int x, int y, int scale, int width, int height, std::span<const std::uint8_t> indices) {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint8_t index = indices[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                               static_cast<std::size_t>(column)];
            Fill({x + column * scale, y + row * scale, scale, scale}, colours_[index & 15]);
        }
    }
}

int TextWidth(std::string_view text, int scale) { return static_cast<int>(text.size()) * Screen::kCellWidth * scale; }

std::string_view TextFitting(std::string_view text, int width, int scale) {
    // Whole characters only: a width of 100 at scale 2 takes 100 / 16 = 6. A negative width takes
    // none; `scale` must be at least 1.
    const int fits = std::max(0, width / (Screen::kCellWidth * scale));
    return text.substr(0, std::min(text.size(), static_cast<std::size_t>(fits)));
}
