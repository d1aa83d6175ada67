#pragma once
// Frames of the game's screen as an animated GIF that loops, in the game's 16
// colours exactly, written as they come: each frame a rectangle of the picture
// and how long it shows, its pixels coded whichever way comes out smallest.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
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

// Takes the GIF's bytes as they are made; a failure ends the GIF.
using GifSink = std::function<Status(std::string_view bytes)>;

// One GIF, written to its sink a frame at a time, so that it never holds more
// than a frame's bytes.
class GifWriter {
public:
    // A GIF of a picture `width` × `height`: nothing is written before the first frame.
    GifWriter(int width, int height, GifSink sink);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Writes the frame, the GIF's start before the first. A failure is the
    // sink's, or says which step of the encoder failed; nothing more is written
    // after one.
    Status Put(const GifFrame& frame);
    // Writes the GIF's end.
    Status Finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};
