#include "formats/Crc32.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320;

// Each byte's remainder, worked out by the compiler.
constexpr std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t remainder = byte;
        for (int bit = 0; bit < 8; ++bit)
            remainder = (remainder & 1) != 0 ? kPolynomial ^ remainder >> 1 : remainder >> 1;
        table[byte] = remainder;
    }
    return table;
}();

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ crc >> 8;
    return crc ^ 0xFFFFFFFF;
}
