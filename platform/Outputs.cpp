#include "platform/Outputs.h"

#include <png.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "screen/Palette.h"

namespace {

std::runtime_error WriteError(const std::string& path, const std::string& why) {
    return std::runtime_error("cannot write " + path + ": " + why);
}

// Writes through `write` into a temporary file, then renames it over `path`.
// A device or a pipe (/dev/full, /dev/stdout into a pipe) is written in place: it
// holds no file to replace, and the rename would replace the device itself. A
// link is followed, so the rename replaces the file it names and the link stays
// (/dev/stdout into a file).
template <typename WriteFn>
void WriteAtomically(const std::string& path, WriteFn write) {
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        write(path);
        return;
    }
    const std::string target = exists ? std::filesystem::canonical(path).string() : path;
    const std::string temporary = target + ".part";
    try {
        write(temporary);
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw WriteError(path, "rename failed");
    }
}

void WritePng(const std::string& path, const Screen& screen) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw WriteError(path, "cannot create the file");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> rgb(static_cast<std::size_t>(Screen::kWidth) * Screen::kHeight * 3);
    for (std::size_t i = 0; i < screen.Pixels().size(); ++i) {
        const Rgb& c = kPalette[screen.Pixels()[i]];
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    std::vector<png_bytep> rows(Screen::kHeight);
    for (int y = 0; y < Screen::kHeight; ++y) rows[y] = &rgb[static_cast<std::size_t>(y) * Screen::kWidth * 3];
    // libpng reports errors by longjmp back to the setjmp below.
    volatile bool encoded = false;
    if (info) {
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_IHDR(png, info, Screen::kWidth, Screen::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_rows(png, info, rows.data());
            png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
            encoded = true;
        }
    }
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) throw WriteError(path, "PNG encoding failed");
}

}  // namespace

void WriteScreenshot(const std::string& path, const Screen& screen) {
    WriteAtomically(path, [&](const std::string& temporary) { WritePng(temporary, screen); });
}

void WriteTextFile(const std::string& path, const std::string& text) {
    WriteAtomically(path, [&](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        out.close();
        if (!out) throw WriteError(path, "write failed");
    });
}
