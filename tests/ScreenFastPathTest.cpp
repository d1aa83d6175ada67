// Circles and stamps drawn by the screen against a plain reference that tests
// every pixel against the screen's bounds, on and across every edge and corner.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "screen/Screen.h"

namespace {

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;
using Pixels = std::array<std::uint8_t, kW * kH>;

// A screen where every pixel shows which colour bits an AND or XOR changed.
Screen Patterned() {
    Screen s;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            s.SetPixel(static_cast<float>(x), static_cast<float>(y), (x * 5 + y * 3 + x / 7) & 15);
    return s;
}

void ReferencePlot(Pixels& p, int x, int y, int colour) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) p[y * kW + x] = static_cast<std::uint8_t>(colour);
}

// The midpoint circle plotted point by point, squashed by s(v) = (A·v + 128) div 256.
void ReferenceCircle(Pixels& p, int x0, int y0, int r, int a, int colour) {
    auto s = [a](int v) { return a == 0 ? v : (a * v + 128) / 256; };
    int x = 0, y = r, d = 1 - r;
    for (;;) {
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                ReferencePlot(p, x0 + sx * x, y0 + sy * s(y), colour);
                ReferencePlot(p, x0 + sx * y, y0 + sy * s(x), colour);
            }
        }
        if (x >= y) break;
        if (d >= 0) {
            d += 2 - 2 * y;
            --y;
        }
        d += 2 * x + 3;
        ++x;
    }
}

// Names the first differing pixel and counts the rest, rather than printing screens.
testing::AssertionResult SameScreen(const Pixels& actual, const Pixels& expected) {
    int differ = 0, first = -1;
    for (int i = 0; i < kW * kH; ++i) {
        if (actual[i] != expected[i]) {
            if (first < 0) first = i;
            ++differ;
        }
    }
    if (differ == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differ << " pixels differ, first at (" << first % kW << ", " << first / kW
                                       << "): " << int{actual[first]} << " instead of " << int{expected[first]};
}

struct CircleCase {
    int x0, y0, r;
    float aspect;
};

std::vector<CircleCase> CircleCases() {
    const float aspects[] = {0, 0.99f, 0.5f, 0.1f, 1, 1.5f, -0.5f};
    const int radii[] = {-3, 0, 1, 2, 5, 30, 50, 70, 90, 120, 239, 240, 241, 320, 400, 800};
    const std::pair<int, int> centres[] = {{320, 240},    {20, 65},           {25, 65},     {0, 0},     {kW - 1, 0},
                                           {0, kH - 1},   {kW - 1, kH - 1},   {320, 0},     {0, 240},   {kW - 1, 240},
                                           {320, kH - 1}, {-1, 240},          {kW, 240},    {320, -1},  {320, kH},
                                           {-60, -60},    {kW + 60, kH + 60}, {-2000, 240}, {320, 5000}};
    std::vector<CircleCase> cases;
    for (float aspect : aspects) {
        const int a = static_cast<int>(std::nearbyint(256.0f * aspect));
        for (int r : radii) {
            for (const auto& [x0, y0] : centres) cases.push_back({x0, y0, r, aspect});
            // Touching each edge from inside, and one pixel over it.
            const int half = std::abs(a == 0 ? r : (a * r + 128) / 256), across = std::abs(r);
            for (int over : {0, 1}) {
                cases.push_back({across - over, 240, r, aspect});
                cases.push_back({kW - 1 - across + over, 240, r, aspect});
                cases.push_back({320, half - over, r, aspect});
                cases.push_back({320, kH - 1 - half + over, r, aspect});
                cases.push_back({across - over, half - over, r, aspect});
                cases.push_back({kW - 1 - across + over, kH - 1 - half + over, r, aspect});
            }
        }
    }
    return cases;
}

TEST(ScreenFastPath, CirclesMatchAPlainPlotOnAndAcrossEveryEdge) {
    const Screen background = Patterned();
    for (const CircleCase& c : CircleCases()) {
        Screen s = background;
        if (c.aspect != 0) s.SetCircleAspect(c.aspect);
        s.DrawCircle(static_cast<float>(c.x0), static_cast<float>(c.y0), static_cast<float>(c.r), 9);
        Pixels expected = background.Pixels();
        ReferenceCircle(expected, c.x0, c.y0, c.r, static_cast<int>(std::nearbyint(256.0f * c.aspect)), 9);
        EXPECT_TRUE(SameScreen(s.Pixels(), expected))
            << "centre " << c.x0 << "," << c.y0 << " radius " << c.r << " aspect " << c.aspect;
    }
}

// A w × h capture of varied colours (all sixteen, every bit plane busy), and the
// colours it holds, row by row.
struct Picture {
    int w, h;
    ImageArray image;
    std::vector<int> colours;
};

Picture MakePicture(int w, int h) {
    Screen source;
    Picture p{w, h, {}, {}};
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int colour = (i * 7 + j * 3 + i * j) & 15;
            source.SetPixel(i, j, colour);
            p.colours.push_back(colour);
        }
    }
    source.Capture(0, 0, w - 1, h - 1, p.image);
    return p;
}

void ReferenceStamp(Pixels& p, const Picture& picture, int left, int top, StampAction action) {
    for (int j = 0; j < picture.h; ++j) {
        for (int i = 0; i < picture.w; ++i) {
            const int x = left + i, y = top + j;
            if (x < 0 || x >= kW || y < 0 || y >= kH) continue;
            const int colour = picture.colours[j * picture.w + i];
            std::uint8_t& pixel = p[y * kW + x];
            pixel = static_cast<std::uint8_t>(action == StampAction::And ? (pixel & colour) : (pixel ^ colour));
        }
    }
}

// Positions along one axis for a picture `size` long on a screen `limit` long:
// wholly off before, across the near edge, touching it, inside, touching and
// across the far edge, wholly off after, and far away on both sides.
std::vector<int> Positions(int size, int limit) {
    return {-100000, -size - 3,        -size,        -size + 1,        -size / 2, -1,    0,         1,
            100,     limit - size - 1, limit - size, limit - size + 1, limit - 1, limit, limit + 7, 100000};
}

TEST(ScreenFastPath, StampsMatchAPlainCombineOnAcrossAndOffEveryEdge) {
    const Screen background = Patterned();
    // The hero's 11 × 26; whole and partial plane bytes; one pixel; a full image
    // array; a row as wide as the screen, and a tall narrow one.
    const std::pair<int, int> sizes[] = {{11, 26}, {8, 3},   {9, 4},   {16, 2}, {17, 5},
                                         {1, 1},   {64, 31}, {640, 1}, {3, 200}};
    for (const auto& [w, h] : sizes) {
        const Picture picture = MakePicture(w, h);
        for (int left : Positions(w, kW)) {
            for (int top : Positions(h, kH)) {
                for (StampAction action : {StampAction::And, StampAction::Xor}) {
                    Screen s = background;
                    s.Stamp(left, top, picture.image, action);
                    Pixels expected = background.Pixels();
                    ReferenceStamp(expected, picture, left, top, action);
                    EXPECT_TRUE(SameScreen(s.Pixels(), expected)) << w << " x " << h << " at " << left << "," << top
                                                                  << (action == StampAction::And ? " AND" : " XOR");
                }
            }
        }
    }
}

}  // namespace
