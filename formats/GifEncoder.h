#pragma once
// Frames of the game's screen as an animated GIF that loops, in the game's 16
// colours exactly: each frame a rectangle of the screen and how long it shows,
// its pixels coded whichever way comes out smallest.
#include <cstdint>
#include <string>
#include <vector>

#include "messages/Result.h"

// One frame: the rectangle that changed, and how long it shows.
struct GifFrame {
    int left, top, width, height;
    // Palette indices row by row, kGifKept added to those of pixels that stay
    // as the frames before left them.
    std::vector<std::uint8_t> pixels;
    long delay;  // in hundredths of a second
};
inline constexpr std::uint8_t kGifKept = 0x10;

// The GIF's bytes; a failure says which step of the encoder failed.
Result<std::string> EncodeGif(const std::vector<GifFrame>& frames);
