#include "screen/Screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kGlyphs[95][16] = {
#include "screen/FontGlyphs.inc"
};

// Nearest integer, halves to even (the default floating-point rounding mode).
// Far-off values are clamped first so they stay far off once converted.
int Round(float v) {
    constexpr float kFar = 1.0e7f;
    if (std::isnan(v)) return -static_cast<int>(kFar);
    return static_cast<int>(std::nearbyint(std::clamp(v, -kFar, kFar)));
}

bool OnScreen(int x, int y) { return x >= 0 && x < Screen::kWidth && y >= 0 && y < Screen::kHeight; }

constexpr ScreenArea kWholeScreen{0, 0, Screen::kWidth, Screen::kHeight};

ScreenArea Clipped(ScreenArea a) {
    const ScreenArea on{std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, Screen::kWidth),
                        std::min(a.bottom, Screen::kHeight)};
    return on.Empty() ? ScreenArea{} : on;
}

ScreenArea Union(ScreenArea a, ScreenArea b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Capture layout: width and height as little-endian 16-bit words, then for every
// row the four bit planes of the colour, ceil(w/8) bytes each, leftmost pixel in
// the top bit.
constexpr std::size_t kHeaderBytes = 4;

int RowBytes(int width) { return (width + 7) / 8; }

// A circle's vertical squash: s(v) = (A·v + 128) div 256, where A = 0 is a true circle.
int Squash(int aspect, int v) { return aspect == 0 ? v : (aspect * v + 128) / 256; }

// The midpoint circle of radius r: each first-octant point (x, y) in turn, for the
// caller to mirror into the eight octants.
template <typename PlotStep>
void MidpointCircle(int r, PlotStep plotStep) {
    int x = 0, y = r, d = 1 - r;
    for (;;) {
        plotStep(x, y);
        if (x >= y) break;
        if (d >= 0) {
            d += 2 - 2 * y;
            --y;
        }
        d += 2 * x + 3;
        ++x;
    }
}

// The edges of the screen that a circle's box runs over.
struct CircleClip {
    bool left, right, top, bottom;
};

// The midpoint circle of radius r ≥ 0 with A ≥ 0 about a centre (x0, y0) on the
// screen, whose pixel `centre` points at: each step's eight mirror images, in two groups of two columns by two rows,
// lie on their own sides of the centre. So a point is tested only against the edges on its sides that the circle's box
// runs over, and a circle wholly on the screen is plotted without a single test; the compiler makes a loop of its own
// for each set of edges.
template <bool kLeft, bool kRight, bool kTop, bool kBottom, bool kSquashed>
void PlotCircleWithin(std::uint8_t* centre, int x0, int y0, int r, int aspect, std::uint8_t colour) {
    auto plotGroup = [&](int across, int upDown) {
        const bool leftOn = !kLeft || across <= x0, rightOn = !kRight || x0 + across < Screen::kWidth;
        const bool upOn = !kTop || upDown <= y0, downOn = !kBottom || y0 + upDown < Screen::kHeight;
        const std::ptrdiff_t rows = static_cast<std::ptrdiff_t>(upDown) * Screen::kWidth;
        if (upOn && leftOn) centre[-rows - across] = colour;
        if (upOn && rightOn) centre[-rows + across] = colour;
        if (downOn && leftOn) centre[rows - across] = colour;
        if (downOn && rightOn) centre[rows + across] = colour;
    };
    // (A·v + 128) div 256 by a shift, as every v here is ≥ 0.
    auto squash = [aspect](int v) { return kSquashed ? (aspect * v + 128) >> 8 : v; };
    MidpointCircle(r, [&](int x, int y) {
        plotGroup(x, squash(y));
        plotGroup(y, squash(x));
    });
}

// Takes the clipped edges, then whether the circle is squashed, for template
// arguments one at a time.
template <bool... kEdges>
void PlotCircleWithin(std::uint8_t* centre, int x0, int y0, int r, int aspect, std::uint8_t colour, CircleClip clip) {
    constexpr std::size_t kChosen = sizeof...(kEdges);
    if constexpr (kChosen == 4) {
        if (aspect == 0)
            PlotCircleWithin<kEdges..., false>(centre, x0, y0, r, 0, colour);
        else
            PlotCircleWithin<kEdges..., true>(centre, x0, y0, r, aspect, colour);
    } else {
        const bool edges[] = {clip.left, clip.right, clip.top, clip.bottom};
        if (edges[kChosen])
            PlotCircleWithin<kEdges..., true>(centre, x0, y0, r, aspect, colour, clip);
        else
            PlotCircleWithin<kEdges..., false>(centre, x0, y0, r, aspect, colour, clip);
    }
}

// Any other circle: a negative radius or A puts mirror images on the other side
// of the centre, and a centre off the screen puts both sides beyond one edge, so
// each point is tested against every edge.
void PlotCircleAnyhow(std::uint8_t* pixels, int x0, int y0, int r, int aspect, std::uint8_t colour) {
    auto plot = [&](int x, int y) {
        if (OnScreen(x, y)) pixels[static_cast<std::ptrdiff_t>(y) * Screen::kWidth + x] = colour;
    };
    MidpointCircle(r, [&](int x, int y) {
        const int sx = Squash(aspect, x), sy = Squash(aspect, y);
        for (const int side : {-1, 1}) {
            plot(x0 + side * x, y0 - sy);
            plot(x0 + side * x, y0 + sy);
            plot(x0 + side * y, y0 - sx);
            plot(x0 + side * y, y0 + sx);
        }
    });
}

// The widest capture an image array holds: one row, all of its bytes.
constexpr int kMaxStampWidth = 8 * (static_cast<int>(kImageArrayBytes - kHeaderBytes) / 4);

// For each byte of a bit plane, its eight bits spread into eight bytes of 0 or 1,
// leftmost pixel (the top bit) first in memory. Shifts by the machine's byte
// order rather than std::bit_cast, which not every standard library has yet.
constexpr std::array<std::uint64_t, 256> kSpreadBits = [] {
    constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    std::array<std::uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        for (int i = 0; i < 8; ++i) {
            const auto bit = static_cast<std::uint64_t>((b >> (7 - i)) & 1);
            table[b] |= bit << (8 * (kLittleEndian ? i : 7 - i));
        }
    }
    return table;
}();

// One captured row's colours, eight pixels at a time from the four bit planes.
// Writes 8 · rowBytes colours: up to seven past the row's width come from the
// planes' padding bits and are never combined.
void DecodeRow(const unsigned char* planes, int rowBytes, std::uint8_t* colours) {
    for (int k = 0; k < rowBytes; ++k) {
        const std::uint64_t eight = kSpreadBits[planes[k]] | kSpreadBits[planes[rowBytes + k]] << 1 |
                                    kSpreadBits[planes[2 * rowBytes + k]] << 2 |
                                    kSpreadBits[planes[3 * rowBytes + k]] << 3;
        std::memcpy(colours + 8 * static_cast<std::ptrdiff_t>(k), &eight, sizeof eight);
    }
}

// The pixels [begin, end) of a run of `length` from `start` that lie in [0, limit).
struct Span {
    int begin, end;
};

Span OnScreenPart(int start, int length, int limit) { return {std::max(0, -start), std::min(length, limit - start)}; }

// Combines `count` decoded colours into a screen line: eight pixels at a time as
// one 64-bit word (AND and XOR act bytewise), the rest one by one.
template <typename Combine>
void CombineRow(std::uint8_t* line, const std::uint8_t* colours, int count, Combine combine) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t screen, stamp;
        std::memcpy(&screen, line + i, sizeof screen);
        std::memcpy(&stamp, colours + i, sizeof stamp);
        screen = combine(screen, stamp);
        std::memcpy(line + i, &screen, sizeof screen);
    }
    for (; i < count; ++i) line[i] = static_cast<std::uint8_t>(combine(line[i], colours[i]));
}

}  // namespace

std::size_t CaptureBytes(int width, int height) {
    return kHeaderBytes + 4 * static_cast<std::size_t>(height) * static_cast<std::size_t>(RowBytes(width));
}

Screen::Screen() { SetScreenMode(); }

void Screen::Reset() {
    version_ = 0;
    trackedSince_ = 0;
    SetScreenMode();
}

void Screen::SetScreenMode() {
    ClearScreen();
    textColour_ = 15;
    nextCircleAspect_ = 0;
}

void Screen::SetTextColour(int colour) { textColour_ = colour & 15; }

void Screen::ClearScreen() {
    pixels_.fill(0);
    for (auto& row : textRows_) row.clear();
    cursorRow_ = 1;
    cursorColumn_ = 1;
    Changed(kWholeScreen);
}

void Screen::PrintLine(std::string_view text) {
    for (char c : text) PutChar(c);
    NewLine();
}

void Screen::PutChar(char c) {
    // The wrap waits for the next character, so a line of exactly 80 ends on its own row.
    if (cursorColumn_ > kTextColumns) NewLine();
    const auto code = static_cast<unsigned char>(c);
    const bool printable = code >= 32 && code <= 126;
    const std::uint8_t* glyph = kGlyphs[printable ? code - 32 : 0];
    const int left = (cursorColumn_ - 1) * kCellWidth;
    const int top = (cursorRow_ - 1) * kCellHeight;
    for (int j = 0; j < kCellHeight; ++j) {
        for (int i = 0; i < kCellWidth; ++i) {
            const bool ink = (glyph[j] >> (7 - i)) & 1;
            pixels_[(top + j) * kWidth + left + i] = static_cast<std::uint8_t>(ink ? textColour_ : 0);
        }
    }
    std::string& row = textRows_[cursorRow_ - 1];
    if (row.size() < static_cast<std::size_t>(cursorColumn_)) row.resize(cursorColumn_, ' ');
    row[cursorColumn_ - 1] = printable ? c : ' ';
    ++cursorColumn_;
    Changed({left, top, left + kCellWidth, top + kCellHeight});
}

void Screen::NewLine() {
    cursorColumn_ = 1;
    if (cursorRow_ < kScrollRows) {
        ++cursorRow_;
        return;
    }
    // Below the last scrolling row: rows 1..29 move up one, pixels and all.
    constexpr std::ptrdiff_t kTextRowPixels = std::ptrdiff_t{kCellHeight} * kWidth;
    constexpr std::ptrdiff_t kKeptPixels = (kScrollRows - 1) * kTextRowPixels;
    std::copy(pixels_.begin() + kTextRowPixels, pixels_.begin() + kTextRowPixels + kKeptPixels, pixels_.begin());
    std::fill(pixels_.begin() + kKeptPixels, pixels_.begin() + kKeptPixels + kTextRowPixels, 0);
    std::rotate(textRows_.begin(), textRows_.begin() + 1, textRows_.begin() + kScrollRows);
    textRows_[kScrollRows - 1].clear();
    cursorRow_ = kScrollRows;
    Changed({0, 0, kWidth, kScrollRows * kCellHeight});
}

int Screen::Resolve(int colour) const { return colour == kTextColourAsked ? textColour_ : (colour & 15); }

void Screen::Plot(int x, int y, int colour) {
    if (OnScreen(x, y)) pixels_[y * kWidth + x] = static_cast<std::uint8_t>(colour);
}

void Screen::SetPixel(float x, float y, int colour) {
    const int px = Round(x), py = Round(y);
    Plot(px, py, Resolve(colour));
    Changed({px, py, px + 1, py + 1});
}

void Screen::DrawLine(float x1, float y1, float x2, float y2, int colour) {
    int ax = Round(x1), ay = Round(y1), bx = Round(x2), by = Round(y2);
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int c = Resolve(colour);
    const std::int64_t dx = bx - ax;
    const std::int64_t dy = std::abs(by - ay);
    const int ySign = by < ay ? -1 : 1;
    const std::int64_t longer = std::max(dx, dy);
    const std::int64_t shorter = std::min(dx, dy);
    for (std::int64_t j = 0; j <= longer; ++j) {
        // floor(j·m + 3/4) with m = shorter / longer, in exact integers.
        const std::int64_t moved = longer == 0 ? 0 : (4 * j * shorter + 3 * longer) / (4 * longer);
        if (dx >= dy)
            Plot(static_cast<int>(ax + j), static_cast<int>(ay + ySign * moved), c);
        else
            Plot(static_cast<int>(ax + moved), static_cast<int>(ay + ySign * j), c);
    }
    Changed({ax, std::min(ay, by), bx + 1, std::max(ay, by) + 1});
}

void Screen::SetCircleAspect(float aspect) { nextCircleAspect_ = Round(256.0f * aspect); }

void Screen::DrawCircle(float cx, float cy, float radius, int colour) {
    const int x0 = Round(cx), y0 = Round(cy), r = Round(radius), c = Resolve(colour);
    const int a = nextCircleAspect_;
    nextCircleAspect_ = 0;  // the aspect is for one circle only
    // Every step's offsets lie between 0 and r (r may be negative: one step then),
    // and the squash is monotonic with s(0) = 0, so no point lies further out than
    // |r| across and |s(r)| up or down.
    const int halfWidth = std::abs(r), halfHeight = std::abs(Squash(a, r));
    const int left = x0 - halfWidth, right = x0 + halfWidth, top = y0 - halfHeight, bottom = y0 + halfHeight;
    if (right >= 0 && left < kWidth && bottom >= 0 && top < kHeight) {
        const auto ink = static_cast<std::uint8_t>(c);
        if (r >= 0 && a >= 0 && OnScreen(x0, y0))
            PlotCircleWithin(pixels_.data() + std::ptrdiff_t{y0} * kWidth + x0, x0, y0, r, a, ink,
                             {left < 0, right >= kWidth, top < 0, bottom >= kHeight});
        else
            PlotCircleAnyhow(pixels_.data(), x0, y0, r, a, ink);
    }
    Changed({left, top, right + 1, bottom + 1});
}

void Screen::Fill(float x, float y, int colour) {
    const int c = Resolve(colour);
    const int sx = Round(x), sy = Round(y);
    if (!OnScreen(sx, sy) || Pixel(sx, sy) == c) return;
    std::vector<int> todo{sy * kWidth + sx};
    ScreenArea filled{sx, sy, sx + 1, sy + 1};
    while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        if (pixels_[at] == c) continue;
        pixels_[at] = static_cast<std::uint8_t>(c);
        const int px = at % kWidth, py = at / kWidth;
        filled = {std::min(filled.left, px), std::min(filled.top, py), std::max(filled.right, px + 1),
                  std::max(filled.bottom, py + 1)};
        if (px > 0) todo.push_back(at - 1);
        if (px < kWidth - 1) todo.push_back(at + 1);
        if (py > 0) todo.push_back(at - kWidth);
        if (py < kHeight - 1) todo.push_back(at + kWidth);
    }
    Changed(filled);
}

void Screen::Capture(float x1, float y1, float x2, float y2, ImageArray& image) const {
    const int left = std::min(Round(x1), Round(x2)), right = std::max(Round(x1), Round(x2));
    const int top = std::min(Round(y1), Round(y2)), bottom = std::max(Round(y1), Round(y2));
    const int w = right - left + 1, h = bottom - top + 1;
    const std::size_t needed = CaptureBytes(w, h);
    if (needed > kImageArrayBytes) {
        throw std::length_error("Capture: a " + std::to_string(w) + " x " + std::to_string(h) + " rectangle needs " +
                                std::to_string(needed) + " bytes, but an image array holds " +
                                std::to_string(kImageArrayBytes));
    }
    auto* bytes = reinterpret_cast<unsigned char*>(image.words.data());
    std::memset(bytes, 0, needed);
    bytes[0] = static_cast<unsigned char>(w & 0xFF);
    bytes[1] = static_cast<unsigned char>(w >> 8);
    bytes[2] = static_cast<unsigned char>(h & 0xFF);
    bytes[3] = static_cast<unsigned char>(h >> 8);
    const int rowBytes = RowBytes(w);
    for (int j = 0; j < h; ++j) {
        unsigned char* row = bytes + kHeaderBytes + static_cast<std::size_t>(j) * 4 * rowBytes;
        for (int i = 0; i < w; ++i) {
            const int colour = OnScreen(left + i, top + j) ? Pixel(left + i, top + j) : 0;
            for (int plane = 0; plane < 4; ++plane) {
                if ((colour >> plane) & 1) row[plane * rowBytes + i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
            }
        }
    }
}

void Screen::Stamp(float x, float y, const ImageArray& image, StampAction action) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.words.data());
    const int w = bytes[0] | (bytes[1] << 8);
    const int h = bytes[2] | (bytes[3] << 8);
    if (CaptureBytes(w, h) > kImageArrayBytes) {
        throw std::length_error("Stamp: the image array does not hold a capture");
    }
    const int left = Round(x), top = Round(y), rowBytes = RowBytes(w);
    // Only the part of the rectangle that lies on the screen is combined.
    const Span columns = OnScreenPart(left, w, kWidth), rows = OnScreenPart(top, h, kHeight);
    const int count = columns.end - columns.begin;  // negative when wholly off to one side
    std::array<std::uint8_t, kMaxStampWidth> colours;
    for (int j = rows.begin; j < rows.end && count > 0; ++j) {
        DecodeRow(bytes + kHeaderBytes + static_cast<std::size_t>(j) * 4 * rowBytes, rowBytes, colours.data());
        std::uint8_t* line = pixels_.data() + static_cast<std::ptrdiff_t>(top + j) * kWidth + left + columns.begin;
        const std::uint8_t* from = colours.data() + columns.begin;
        if (action == StampAction::And)
            CombineRow(line, from, count, std::bit_and<>{});
        else
            CombineRow(line, from, count, std::bit_xor<>{});
    }
    Changed({left + columns.begin, top + rows.begin, left + columns.end, top + rows.end});
}

int Screen::ReadPixel(float x, float y) const {
    const int px = Round(x), py = Round(y);
    return OnScreen(px, py) ? Pixel(px, py) : -1;
}

void Screen::Remember(ScreenArea area) { changes_[version_ % kRememberedChanges] = Clipped(area); }

void Screen::TrackChanges() const {
    if (!changes_.empty()) return;
    changes_.resize(kRememberedChanges);
    trackedSince_ = version_;
}

ScreenArea Screen::ChangedSince(std::uint64_t version) const {
    if (version >= version_) return {};
    if (changes_.empty() || version < trackedSince_ || version_ - version > kRememberedChanges) return kWholeScreen;
    ScreenArea changed;
    for (std::uint64_t v = version + 1; v <= version_; ++v) changed = Union(changed, changes_[v % kRememberedChanges]);
    return changed;
}
