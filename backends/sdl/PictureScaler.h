#pragma once
// The screen scaled by the processor into 32-bit pixels, for windows whose
// renderer would draw in software anyway: then only what changed is scaled and
// sent. Every output pixel is worked out from the screen alone, so drawing any
// part of the picture gives the same pixels there as drawing all of it.
#include <array>
#include <cstdint>
#include <vector>

#include "screen/Screen.h"
#include "window/Scaling.h"

// The 16 colours as the output's pixels spell them; any 32-bit layout whose
// channels are whole bytes.
using PixelPalette = std::array<std::uint32_t, 16>;

class PictureScaler {
public:
    // For an output of `width` x `height` pixels (at least 1 x 1).
    PictureScaler(Scaling scaling, int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Where the picture lands in the output.
    const PictureRect& Area() const { return area_; }
    // The output pixels that show anything of `changed`: empty when it is.
    PictureRect Covering(const ScreenArea& changed) const;
    // The picture's pixels in `part` of the output (within Area()), into `out`, the
    // whole output, `pitch` pixels a row.
    void Draw(const Screen& screen, const PixelPalette& palette, const PictureRect& part, std::uint32_t* out,
              int pitch) const;

    // Which two screen pixels along one axis make an output pixel, and how much of
    // the second it takes, in 256ths.
    struct Tap {
        int first, second, weight;
    };

private:
    int width_, height_;
    PictureRect area_;
    std::vector<Tap> columns_, rows_;  // one for each output column and row of the area
};
