// The desktop's icons as a panel shows them: at the small sizes, where it is
// hardest, the figure stands out from what surrounds it by WCAG's 3:1 at least,
// on a dark panel (#222222) and on a light one (#eeeeee). The icons are the ones
// the build drew, read as any desktop reads them and laid over each panel.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using Colour = std::array<std::uint8_t, 3>;

struct Icon {
    int side = 0;
    std::vector<Colour> shown;  // row by row, as laid over the panel
};

// The icon of `side` pixels laid over `panel`, its alpha blended as a desktop blends it.
Icon OnPanel(int side, Colour panel) {
    const std::string path =
        std::string(ZOKLAD_ICONS) + "/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/zoklad.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    EXPECT_EQ(image.width, static_cast<png_uint_32>(side)) << path;
    EXPECT_EQ(image.height, static_cast<png_uint_32>(side)) << path;
    Icon icon{side, {}};
    for (std::size_t at = 0; at + 3 < rgba.size(); at += 4) {
        Colour shown{};
        for (std::size_t c = 0; c < 3; ++c) {
            const int alpha = rgba[at + 3];
            shown[c] = static_cast<std::uint8_t>((rgba[at + c] * alpha + panel[c] * (255 - alpha) + 127) / 255);
        }
        icon.shown.push_back(shown);
    }
    return icon;
}

double Luminance(Colour c) {
    double sum = 0;
    const std::array<double, 3> weights{0.2126, 0.7152, 0.0722};
    for (std::size_t i = 0; i < 3; ++i) {
        const double v = c[i] / 255.0;
        sum += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double Contrast(Colour one, Colour two) {
    const double a = Luminance(one), b = Luminance(two);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Standing {
    int figure = 0;      // pixels of the figure
    double least = 1e9;  // the least contrast of a figure pixel against what is beside it
};

// The figure is every pixel unlike the icon's ground, its most common colour:
// a plate or, where the icon has none, the panel. Each figure pixel is held to
// each pixel beside it that is ground, and to the panel beyond the icon's edge.
Standing FigureOn(const Icon& icon, Colour panel) {
    std::map<Colour, int> counts;
    for (const Colour& c : icon.shown) ++counts[c];
    const Colour ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
    Standing standing;
    const auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= icon.side || y >= icon.side) return panel;
        return icon.shown[static_cast<std::size_t>(y * icon.side + x)];
    };
    for (int y = 0; y < icon.side; ++y) {
        for (int x = 0; x < icon.side; ++x) {
            if (at(x, y) == ground) continue;
            ++standing.figure;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const Colour beside = at(x + dx, y + dy);
                const bool outside = x + dx < 0 || y + dy < 0 || x + dx >= icon.side || y + dy >= icon.side;
                if (outside || beside == ground) standing.least = std::min(standing.least, Contrast(at(x, y), beside));
            }
        }
    }
    return standing;
}

}  // namespace

TEST(IconContrast, TheFigureStandsOutOnADarkPanelAndALightOne) {
    for (const int side : {16, 32}) {
        for (const Colour panel : {Colour{0x22, 0x22, 0x22}, Colour{0xee, 0xee, 0xee}}) {
            const Icon icon = OnPanel(side, panel);
            ASSERT_EQ(icon.shown.size(), static_cast<std::size_t>(side * side));
            const Standing standing = FigureOn(icon, panel);
            const std::string where = std::to_string(side) + " px on #" + (panel[0] == 0x22 ? "222222" : "eeeeee");
            // The hero is drawn, not a speck: his head alone is more.
            EXPECT_GT(standing.figure, side) << where;
            EXPECT_GE(standing.least, 3.0) << where;
        }
    }
}

// The measure tells: the hero in the game's own blue would not stand out.
TEST(IconContrast, TheGamesBlueOnBlackWouldNot) {
    EXPECT_LT(Contrast({0, 0, 170}, {0, 0, 0}), 3.0);
    EXPECT_NEAR(Contrast({85, 85, 255}, {0, 0, 0}), 4.13, 0.01);
    EXPECT_NEAR(Contrast({0xee, 0xee, 0xee}, {0x22, 0x22, 0x22}), 13.71, 0.01);
}
