#include "formats/ScreenPng.h"

#include <png.h>

#include <cstddef>
#include <vector>

#include "screen/Palette.h"

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

}  // namespace

Result<std::string> ScreenPng(const Screen& screen) {
    std::vector<png_byte> rgb(static_cast<std::size_t>(Screen::kWidth) * Screen::kHeight * 3);
    for (std::size_t i = 0; i < screen.Pixels().size(); ++i) {
        const Rgb& c = kPalette[screen.Pixels()[i]];
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    std::vector<png_bytep> rows(Screen::kHeight);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &rgb[y * Screen::kWidth * 3];
    std::string image;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to the setjmp below.
    volatile bool encoded = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &image, Append, Flush);
        png_set_IHDR(png, info, Screen::kWidth, Screen::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        encoded = true;
    }
    png_destroy_write_struct(&png, &info);
    if (!encoded) return Failure{"PNG encoding failed"};
    return image;
}
