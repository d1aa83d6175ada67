// The PNG chunks' own CRC-32 against zlib's.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "formats/Crc32.h"
#include "tests/TestSupport.h"

namespace {

// The chunks' own CRC against zlib's: the standard check string, nothing at
// all, every byte value, and a whole screenshot.
TEST(Crc32, AgreesWithZlibs) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    const std::string png = ScreenshotCarrying(std::string(5000, 'x'));
    for (const std::string_view bytes : {std::string_view(), std::string_view(everyByte), std::string_view(png)}) {
        EXPECT_EQ(Crc32(bytes), ZlibCrc(bytes)) << bytes.size() << " bytes";
    }
}

}  // namespace
