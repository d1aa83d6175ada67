// The screen as a PNG, read back with libpng: every pixel in its palette colour.
#include "formats/ScreenPng.h"
#include "formats/ZlibStreams.h"
#include "screen/Palette.h"
#include "tests/TestSupport.h"

namespace {

class ScreenPngTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (scratch_ / name).string(); }
    const ScratchFolder scratch_;
};

// Every colour in stripes that run differently across and down, so a swapped
// channel, a flipped or shifted row or a palette read one off all show.
int PatternColour(int x, int y) { return (x + 5 * y + x / 64) % 16; }

TEST_F(ScreenPngTest, TheScreenshotDecodesToThePaletteColoursOfEveryPixel) {
    Screen screen;
    for (int y = 0; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x)
            screen.SetPixel(static_cast<float>(x), static_cast<float>(y), PatternColour(x, y));
    const std::string path = Path("screen.png");
    const Result<std::string> encoded = ScreenPng(screen, ZlibDeflate);
    ASSERT_TRUE(encoded.ok()) << encoded.error();
    WriteFile(path, *encoded);

    const DecodedPng png = DecodePng(path);
    ASSERT_EQ(png.width, Screen::kWidth);
    ASSERT_EQ(png.height, Screen::kHeight);
    int wrong = 0;
    for (int y = 0; y < Screen::kHeight; ++y) {
        for (int x = 0; x < Screen::kWidth; ++x) {
            const Rgb& want = kPalette[screen.Pixel(x, y)];
            const std::uint8_t* got = &png.rgb[(static_cast<std::size_t>(y) * Screen::kWidth + x) * 3];
            if (got[0] == want.r && got[1] == want.g && got[2] == want.b) continue;
            if (++wrong <= 5) {
                ADD_FAILURE() << "(" << x << ", " << y << ") colour " << screen.Pixel(x, y) << ": got " << int{got[0]}
                              << "," << int{got[1]} << "," << int{got[2]};
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
