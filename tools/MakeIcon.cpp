// Draws the game's icon (app/HeroIcon.h) at one size and writes it as a PNG.
// Usage: zoklad_make_icon SIZE FILE
#include <png.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/HeroIcon.h"
#include "files/UniqueFd.h"
#include "messages/Result.h"
#include "screen/Palette.h"

namespace {

// Turns the icon's palette indices into RGB bytes and has libpng encode them as a square PNG of 8
// bits a channel. The size is checked before any pixel is made or the file opened, so a bad size
// leaves an existing file as it was. At this bound the pixels take 1024 * 1024 * 3 = 3145728
// bytes.
constexpr std::size_t kLargestIcon = 1024;

std::vector<png_byte> IconRgb(std::size_t size) {
    std::vector<png_byte> rgb;
    rgb.reserve(size * size * 3);
    for (std::uint8_t index : HeroIcon(size)) {
        const Rgb& c = kPalette[index];
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    return rgb;
}

Status WritePng(const std::string& path, std::size_t size, std::vector<png_byte>& rgb) {
    std::vector<png_bytep> rows(size);
    // Row y starts y * size * 3 bytes in: at size 64, row 2 starts at byte 384.
    for (std::size_t y = 0; y < size; ++y) rows[y] = &rgb[y * size * 3];
    UniqueFile file(std::fopen(path.c_str(), "wb"));
    if (!file) return Failure{"cannot create " + path};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to the setjmp below.
    volatile bool encoded = false;
    // setjmp gives 0 when first called and nonzero after an error, which skips the block and
    // leaves encoded false. The row pointers are made before it, so the jump passes over no
    // destructor.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.get());
        const auto side = static_cast<png_uint_32>(size);
        png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        encoded = true;
    }
    png_destroy_write_struct(&png, &info);
    // release() keeps UniqueFile from closing the file a second time. fclose writes out what is
    // still buffered, so a full disk may show only here.
    const bool closed = std::fclose(file.release()) == 0;
    if (!encoded || !closed) {
        std::remove(path.c_str());
        return Failure{"cannot write " + path};
    }
    return Ok();
}

Result<std::size_t> ParseSize(std::string_view text) {
    std::size_t size = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The whole text must be the number: "64px" stops at the p and is refused, as are a sign, a
    // leading space and a number too large for size_t.
    if (error != std::errc() || stop != text.data() + text.size() || size < kSmallestIcon || size > kLargestIcon) {
        return Failure{"the size must be a whole number from " + std::to_string(kSmallestIcon) + " to " +
                       std::to_string(kLargestIcon) + ", not \"" + std::string(text) + "\""};
    }
    return size;
}

int Fail(const std::string& problem) {
    std::fprintf(stderr, "zoklad_make_icon: %s\n", problem.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zoklad_make_icon SIZE FILE\n", stderr);
        return 2;
    }
    const Result<std::size_t> size = ParseSize(argv[1]);
    if (!size) return Fail(size.error());
    std::vector<png_byte> rgb = IconRgb(*size);
    if (const Status written = WritePng(argv[2], *size, rgb); !written) return Fail(written.error());
    return 0;
}
