#include "backends/sdl/PictureScaler.h"

#include <cstddef>

namespace {

using Tap = PictureScaler::Tap;

constexpr int kWhole = 256;  // a tap's weight, all of the second pixel

// Each output pixel from the screen pixel under its middle.
std::vector<Tap> NearestTaps(int screenSize, int outputSize) {
    std::vector<Tap> taps(static_cast<std::size_t>(outputSize));
    for (int d = 0; d < outputSize; ++d) {
        const int s = static_cast<int>((2 * std::int64_t{d} + 1) * screenSize / (2 * std::int64_t{outputSize}));
        taps[static_cast<std::size_t>(d)] = {s, s, 0};
    }
    return taps;
}

// Sharp scaling: the screen at `factor` times with crisp pixels, sampled between
// its two nearest pixels from there, as a texture is with linear filtering. Only
// where those two fall on different screen pixels does an output pixel blend.
std::vector<Tap> SharpTaps(int screenSize, int factor, int outputSize) {
    const std::int64_t crisp = std::int64_t{screenSize} * factor;
    std::vector<Tap> taps(static_cast<std::size_t>(outputSize));
    for (int d = 0; d < outputSize; ++d) {
        // The output pixel's middle in the crisp picture, less half a pixel, in 256ths.
        const std::int64_t at =
            (2 * std::int64_t{d} + 1) * crisp * kWhole / (2 * std::int64_t{outputSize}) - kWhole / 2;
        std::int64_t left = at < 0 ? 0 : at / kWhole;
        int weight = at < 0 ? 0 : static_cast<int>(at % kWhole);
        if (left >= crisp - 1) left = crisp - 1, weight = 0;
        const int first = static_cast<int>(left / factor), second = static_cast<int>((left + 1) / factor);
        taps[static_cast<std::size_t>(d)] =
            weight == 0 || first == second ? Tap{first, first, 0} : Tap{first, second, weight};
    }
    return taps;
}

std::vector<Tap> Taps(Scaling scaling, bool crispOnly, int screenSize, int factor, int outputSize) {
    if (scaling == Scaling::Sharp && !crispOnly) return SharpTaps(screenSize, factor, outputSize);
    return NearestTaps(screenSize, outputSize);
}

// The output pixels [begin, end) along one axis that take anything from screen
// pixels [from, to).
struct Run {
    int begin, end;
};

Run Reaching(const std::vector<Tap>& taps, int from, int to) {
    const auto reaches = [&](const Tap& t) { return t.first < to && t.second >= from; };
    int begin = 0, end = static_cast<int>(taps.size());
    while (begin < end && !reaches(taps[static_cast<std::size_t>(begin)])) ++begin;
    while (end > begin && !reaches(taps[static_cast<std::size_t>(end - 1)])) --end;
    return {begin, end};
}

// a and b mixed, `weight` 256ths of b, each byte on its own.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
    const auto w = static_cast<std::uint32_t>(weight), keep = kWhole - w;
    const std::uint32_t oddBytes = (((a & 0xff00ffu) * keep + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
    const std::uint32_t evenBytes = (((a >> 8) & 0xff00ffu) * keep + ((b >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
    return oddBytes | evenBytes;
}

}  // namespace

PictureScaler::PictureScaler(Scaling scaling, int width, int height) : width_(width), height_(height) {
    const PictureLayout layout = FitPicture(scaling, width, height);
    area_ = layout.area;
    // Where the whole multiple fills the area, crisp pixels are all there is to it.
    const bool crispOnly = area_.w == Screen::kWidth * layout.factor && area_.h == Screen::kHeight * layout.factor;
    columns_ = Taps(scaling, crispOnly, Screen::kWidth, layout.factor, area_.w);
    rows_ = Taps(scaling, crispOnly, Screen::kHeight, layout.factor, area_.h);
}

PictureRect PictureScaler::Covering(const ScreenArea& changed) const {
    if (changed.Empty()) return {};
    const Run across = Reaching(columns_, changed.left, changed.right);
    const Run down = Reaching(rows_, changed.top, changed.bottom);
    if (across.begin >= across.end || down.begin >= down.end) return {};
    return {area_.x + across.begin, area_.y + down.begin, across.end - across.begin, down.end - down.begin};
}

void PictureScaler::Draw(const Screen& screen, const PixelPalette& palette, const PictureRect& part, std::uint32_t* out,
                         int pitch) const {
    const std::uint8_t* pixels = screen.Pixels().data();
    auto colour = [&](int row, int column) { return palette[pixels[row * Screen::kWidth + column] & 15]; };
    // A weight of 0 takes the first pixel whole, as mixing by it would.
    auto sample = [&](int row, const Tap& across) {
        const std::uint32_t first = colour(row, across.first);
        return across.weight == 0 ? first : Mix(first, colour(row, across.second), across.weight);
    };
    for (int y = part.y; y < part.y + part.h; ++y) {
        const Tap& down = rows_[static_cast<std::size_t>(y - area_.y)];
        std::uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = part.x; x < part.x + part.w; ++x) {
            const Tap& across = columns_[static_cast<std::size_t>(x - area_.x)];
            const std::uint32_t upper = sample(down.first, across);
            line[x] = down.weight == 0 ? upper : Mix(upper, sample(down.second, across), down.weight);
        }
    }
}
