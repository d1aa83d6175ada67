/*
 * Turns a screen into an indexed PNG built in memory. The pixels are first laid out as rows, the
 * caller's `deflate` packs them, and the chunks are then put around the result, the palette ahead
 * of the image data as PNG requires. A failed packing ends the work before any chunk is made.
 */
#include "formats/ScreenPng.h"

#include <cstddef>
#include <cstdint>

#include "screen/Palette.h"

namespace {

constexpr int kBitDepth = 4;
constexpr int kIndexedColour = 3;
constexpr char kNoFilter = 0;
constexpr std::size_t kRowBytes = 1 + Screen::kWidth / 2;
static_assert(kPalette.size() == std::size_t{1} << kBitDepth, "one index in four bits for each colour");
static_assert(Screen::kWidth % 2 == 0, "two pixels a byte, and no row ends in half a byte");

void AppendBigEndian(std::uint32_t value, std::string& out) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

std::string Header() {
    std::string header;
    AppendBigEndian(Screen::kWidth, header);
    AppendBigEndian(Screen::kHeight, header);
    // The bit depth and colour type, then deflate, the one filter method and no interlace.
    header += {static_cast<char>(kBitDepth), static_cast<char>(kIndexedColour), 0, 0, 0};
    return header;
}

std::string Colours() {
    std::string colours;
    // A pixel's value is a position in this list, so the colours must keep the palette's own
    // order.
    for (const Rgb& c : kPalette) {
        colours += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
    return colours;
}

}  // namespace

std::string ScreenRows(const Screen& screen) {
    std::string rows;
    rows.reserve(kRowBytes * Screen::kHeight);
    const auto& pixels = screen.Pixels();
    for (std::size_t at = 0; at < pixels.size(); at += 2) {
        // The width is even, so steps of two land on the start of every row.
        if (at % Screen::kWidth == 0) rows += kNoFilter;
        // The masks hold each index to four bits, so that neither spills into its neighbour: 3 and
        // 10 make 0x3A.
        rows += static_cast<char>((pixels[at] & 0xF) << 4 | (pixels[at + 1] & 0xF));
    }
    return rows;
}

std::string ScreenPngOf(std::string_view packedRows) {
    std::string png(kPngSignature);
    png += PngChunkBytes("IHDR", Header());
    png += PngChunkBytes("PLTE", Colours());
    png += PngChunkBytes("IDAT", packedRows);
    png += PngChunkBytes("IEND", "");
    return png;
}

Result<std::string> ScreenPng(const Screen& screen, const Deflate& deflate) {
    const Result<std::string> packed = deflate(ScreenRows(screen));
    if (!packed) return Failure{packed.error()};
    return ScreenPngOf(*packed);
}
