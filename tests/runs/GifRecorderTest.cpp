// A run filmed as a GIF by the real program, decoded with giflib: the game's
// colours, its last screen, and the window's pacing.
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "screen/Palette.h"
#include "tests/TestSupport.h"
#include "window/Pacer.h"

bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool operator<(const Rgb& a, const Rgb& b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); }

namespace {

// A GIF decoded: its colour table, its frames' delays, and each frame as the
// picture it leaves, in palette colours.
struct DecodedGif {
    std::vector<Rgb> table;
    std::vector<int> delays;
    std::vector<std::vector<Rgb>> pictures;
    bool loops = false;
};

DecodedGif DecodeGif(const std::string& path) {
    DecodedGif decoded;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << path << ": " << GifErrorString(error);
        return decoded;
    }
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        decoded.table.push_back({c.Red, c.Green, c.Blue});
    }
    std::vector<Rgb> picture(640 * 480);
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, f, &control);
        decoded.delays.push_back(control.DelayTime);
        EXPECT_EQ(image.ImageDesc.ColorMap, nullptr) << "frame " << f << " has a table of its own";
        const GifImageDesc& at = image.ImageDesc;
        for (int y = 0; y < at.Height; ++y) {
            for (int x = 0; x < at.Width; ++x) {
                const int value = image.RasterBits[y * at.Width + x];
                if (value == control.TransparentColor) continue;
                picture[(at.Top + y) * 640 + at.Left + x] = decoded.table.at(static_cast<std::size_t>(value));
            }
        }
        decoded.pictures.push_back(picture);
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
                decoded.loops = true;
            }
        }
    }
    for (int e = 0; e < gif->ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = gif->ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
            decoded.loops = true;
        }
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

// A PNG's pixels as colours.
std::vector<Rgb> PngColours(const std::string& path) {
    const DecodedPng png = DecodePng(path);
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i + 2 < png.rgb.size(); i += 3)
        colours.push_back({png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]});
    return colours;
}

TEST_F(Runs, AGifIsTheRunInTheGamesColoursPacedAsAWindowPacesIt) {
    struct Case {
        std::string speed;
        int holds;        // the text screens held, the last one included
        bool stepByStep;  // a walk's 40 ms steps each a frame of their own, not merged
    };
    // examples/win.keys: the title page, the briefing, the win screen and stage
    // 2's briefing are held, and the end.
    for (const Case& c : {Case{"1", 5, true}, Case{"4", 5, false}}) {
        SCOPED_TRACE("speed " + c.speed);
        const HeadlessRun run = RunHeadless(
            {"--keys-file", kExample, "--speed", c.speed, "--gif", Path("win.gif"), "--screenshot", Path("win.png")});
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const DecodedGif gif = DecodeGif(Path("win.gif"));
        ASSERT_FALSE(gif.pictures.empty());
        EXPECT_TRUE(gif.loops);
        EXPECT_EQ(std::set<Rgb>(gif.table.begin(), gif.table.end()), std::set<Rgb>(kPalette.begin(), kPalette.end()));
        for (const auto& picture : gif.pictures) {
            EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](const Rgb& colour) {
                return std::find(kPalette.begin(), kPalette.end(), colour) != kPalette.end();
            }));
        }
        EXPECT_EQ(gif.pictures.back(), PngColours(Path("win.png")));
        EXPECT_TRUE(std::all_of(gif.delays.begin(), gif.delays.end(), [](int delay) { return delay >= 2; }));
        const double speed = std::stod(c.speed);
        const double hold = std::chrono::duration<double>(Pacer::kTextScreenHold).count();
        const double paced = (run.state.at("delayTotal").get<double>() / 1e6 + c.holds * hold) / speed;
        const double total = std::accumulate(gif.delays.begin(), gif.delays.end(), 0) / 100.0;
        EXPECT_NEAR(total, paced, 0.02);
        // The script's twenty-odd walks take five steps each.
        if (c.stepByStep) {
            EXPECT_GT(gif.pictures.size(), 100u);
        }
    }
}

}  // namespace
