#pragma once
// What a window lays over the game's picture, never into the game's screen:
// an image in the window's own pixels at a place over the picture, faded as a
// whole. A backend draws the picture and then the image over it, and draws
// both again wherever either has changed; screenshots, GIFs and checks take
// the game's screen and never see it. The timeline of a run watched is drawn
// as one; anything else shown over the picture is drawn the same way.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "window/Scaling.h"

// The game's 16 colours as a backend's pixels spell them, 0xAARRGGBB.
using OverlayColours = std::array<std::uint32_t, 16>;

struct OverlayImage {
    PictureRect area;                   // where it lies, in the window's pixels
    std::vector<std::uint32_t> pixels;  // area.w × area.h, row by row, 0xAARRGGBB, not premultiplied
    int opacity = kOpaque;              // the whole image's, 0 to kOpaque, as it fades
    std::uint64_t version = 0;          // one more with each change to any of the above

    static constexpr int kOpaque = 255;
};

// A colour of the palette as an overlay's pixel, its alpha `alpha` (0 to 255).
std::uint32_t WithAlpha(std::uint32_t argb, int alpha);

// Draws into an image, in the window's pixels, whatever falls outside it left
// out: rectangles, the game's text in its own 8 × 16 font at a whole
// multiple, and pictures of palette indices at a whole multiple.
class OverlayCanvas {
public:
    // `image` is drawn into anew, its area `area` and all clear; it is handed
    // out as a new version.
    OverlayCanvas(OverlayImage& image, PictureRect area, const OverlayColours& colours);

    void Fill(PictureRect rect, std::uint32_t argb);
    // One line of ASCII, its top left at (x, y), each character 8 × 16 times
    // `scale`; characters it has no glyph for are blank. The pixels of a
    // glyph only: what lies between them is left as it was.
    void Text(int x, int y, int scale, std::string_view text, int colour);
    // `width` × `height` palette indices row by row, each `scale` pixels square.
    void Picture(int x, int y, int scale, int width, int height, std::span<const std::uint8_t> indices);

    const OverlayColours& Colours() const { return colours_; }

private:
    OverlayImage& image_;
    const OverlayColours& colours_;
};

// The width of a line of text at `scale`, and the characters of it that fit in `width`.
int TextWidth(std::string_view text, int scale);
std::string_view TextFitting(std::string_view text, int width, int scale);
