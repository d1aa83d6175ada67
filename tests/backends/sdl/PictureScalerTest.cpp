// The picture scaled by the processor: redrawing only what covers a change gives
// the same pixels as redrawing everything, in every mode, at whole and fractional
// sizes and with borders; and the pixels are the screen's where no smoothing is.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "backends/sdl/PictureScaler.h"

namespace {

// Each entry is 0x00102030 more than the one before and the sums stay within 32 bits, so the
// sixteen colours all differ and a wrong colour index shows as a wrong pixel. Entry 9, for
// example, is 0x00a02fbd.
const PixelPalette kPalette = [] {
    PixelPalette p{};
    for (int i = 0; i < 16; ++i)
        p[static_cast<std::size_t>(i)] = 0x00102030u * static_cast<std::uint32_t>(i) + 0x000f0e0du;
    return p;
}();

// The buffer starts as zeros and only the picture's area is drawn, so borders compare equal
// between two outputs unless a draw strays into them. The last argument is the row length in
// pixels.
std::vector<std::uint32_t> DrawAll(const PictureScaler& scaler, const Screen& screen) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(scaler.Width() * scaler.Height()));
    scaler.Draw(screen, kPalette, scaler.Area(), out.data(), scaler.Width());
    return out;
}

// The right and bottom edges are exclusive, and the area must not be empty, or the distributions
// get a reversed range. The generator is shared by reference, so each call goes on to new places
// and colours.
void Scatter(Screen& s, std::mt19937& random, const ScreenArea& within, int count) {
    for (int i = 0; i < count; ++i) {
        const int x = std::uniform_int_distribution<int>(within.left, within.right - 1)(random);
        const int y = std::uniform_int_distribution<int>(within.top, within.bottom - 1)(random);
        s.SetPixel(x, y, std::uniform_int_distribution<int>(0, 15)(random));
    }
}

struct Output {
    int width, height;
};
// Against the 640x480 screen these are exactly double, 1.5625 times, two shapes wider than 4:3,
// one smaller than the screen and one barely larger.
constexpr Output kOutputs[] = {{1280, 960}, {1000, 750}, {1100, 700}, {1920, 1080}, {200, 150}, {643, 481}};
constexpr Scaling kModes[] = {Scaling::Sharp, Scaling::Integer, Scaling::Nearest};

TEST(PictureScaler, RedrawingWhatCoversAChangeIsRedrawingEverything) {
    std::mt19937 random(14);
    const ScreenArea changes[] = {{0, 0, 1, 1},         {639, 479, 640, 480}, {0, 240, 640, 241}, {319, 0, 320, 480},
                                  {100, 100, 140, 131}, {5, 400, 200, 480},   {0, 0, 640, 480}};
    for (const Scaling mode : kModes) {
        for (const Output& o : kOutputs) {
            const PictureScaler scaler(mode, o.width, o.height);
            for (const ScreenArea& change : changes) {
                SCOPED_TRACE(testing::Message()
                             << ScalingName(mode) << " " << o.width << "x" << o.height << ", change " << change.left
                             << "," << change.top << " to " << change.right << "," << change.bottom);
                Screen s;
                Scatter(s, random, {0, 0, 640, 480}, 40000);
                // Drawn before the change, so an output pixel that depends on the change but lies
                // outside the covering rectangle keeps its old colour and fails the comparison
                // below.
                std::vector<std::uint32_t> shown = DrawAll(scaler, s);
                Scatter(s, random, change, 2000);
                // Every pixel at the edges of the change differs, so that a cover a pixel short shows.
                for (int x = change.left; x < change.right; ++x)
                    for (const int y : {change.top, change.bottom - 1}) s.SetPixel(x, y, (s.Pixel(x, y) + 1) & 15);
                // Corners are stepped by both loops, and a one-pixel change four times in all,
                // which is still not a whole turn of the sixteen colours.
                for (int y = change.top; y < change.bottom; ++y)
                    for (const int x : {change.left, change.right - 1}) s.SetPixel(x, y, (s.Pixel(x, y) + 1) & 15);
                scaler.Draw(s, kPalette, scaler.Covering(change), shown.data(), scaler.Width());
                ASSERT_EQ(shown, DrawAll(scaler, s));
            }
        }
    }
}

TEST(PictureScaler, CoversNothingForNoChange) {
    const PictureScaler scaler(Scaling::Sharp, 1000, 750);
    const PictureRect none = scaler.Covering({});
    EXPECT_TRUE(none.w <= 0 || none.h <= 0);
}

// Without smoothing, each output pixel is the screen pixel under its middle; a
// plain screen stays plain through the smoothing.
TEST(PictureScaler, PixelsAreTheScreensWhereNothingIsSmoothed) {
    std::mt19937 random(6);
    Screen s;
    Scatter(s, random, {0, 0, 640, 480}, 60000);
    for (const Scaling mode : kModes) {
        for (const Output& o : {Output{1280, 960}, Output{1000, 750}}) {
            // At 1000x750 this mode blends neighbouring pixels, so only the exact doubling can be
            // compared here.
            if (mode == Scaling::Sharp && o.width != 1280) continue;
            const PictureScaler scaler(mode, o.width, o.height);
            const PictureRect a = scaler.Area();
            const std::vector<std::uint32_t> out = DrawAll(scaler, s);
            for (int y = a.y; y < a.y + a.h; y += 7)
                for (int x = a.x; x < a.x + a.w; x += 3) {
                    // Doubling keeps the half pixel in whole numbers: with an area 1000 wide,
                    // offset 3 gives 7 * 640 / 2000, column 2, and the last offset, 999, gives
                    // 639.
                    const int sx = ((x - a.x) * 2 + 1) * 640 / (2 * a.w), sy = ((y - a.y) * 2 + 1) * 480 / (2 * a.h);
                    ASSERT_EQ(out[static_cast<std::size_t>(y * o.width + x)], kPalette[s.Pixel(sx, sy)])
                        << ScalingName(mode) << " at " << x << "," << y;
                }
        }
    }
    Screen plain;
    plain.Fill(0, 0, 9);
    const PictureScaler sharp(Scaling::Sharp, 1000, 750);
    const std::vector<std::uint32_t> out = DrawAll(sharp, plain);
    const PictureRect a = sharp.Area();
    // Blending equal neighbours must return exactly their colour, so weights that do not add up to
    // a whole would show here.
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x) ASSERT_EQ(out[static_cast<std::size_t>(y * 1000 + x)], kPalette[9]);
}

}  // namespace
