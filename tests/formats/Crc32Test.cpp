// The PNG chunks' own CRC-32 against zlib's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/Crc32.h"
#include "runner/Screenshots.h"

namespace {

// The screen as --screenshot saves it, carrying `run`.
std::string Picture(std::string_view run) {
    const Result<std::string> png = ScreenshotPng(Screen(), run);
    EXPECT_TRUE(png.ok()) << png.error();
    return png ? *png : std::string();
}

std::uint32_t ZlibCrc(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The chunks' own CRC against zlib's: the standard check string, nothing at
// all, every byte value, and a whole screenshot.
TEST(Crc32, AgreesWithZlibs) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    const std::string png = Picture(std::string(5000, 'x'));
    for (const std::string_view bytes : {std::string_view(), std::string_view(everyByte), std::string_view(png)}) {
        EXPECT_EQ(Crc32(bytes), ZlibCrc(bytes)) << bytes.size() << " bytes";
    }
}

}  // namespace
