/*
 * Computes a CRC-32 one byte at a time from a table of 256 remainders; an empty input gives 0.
 */
#include "formats/Crc32.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320;

// Each byte value's remainder.
constexpr std::array<std::uint32_t, 256> Remainders() {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
        auto remainder = static_cast<std::uint32_t>(value);
        for (int bit = 0; bit < 8; ++bit) {
            remainder = (remainder & 1) != 0 ? kPolynomial ^ remainder >> 1 : remainder >> 1;
        }
        table[value] = remainder;
    }
    return table;
}

// Worked out by the compiler.
constexpr std::array<std::uint32_t, 256> kTable = Remainders();

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    // The low byte, mixed with the next input byte, picks the entry, and the upper three move
    // down; the shift binds tighter than the ^.
    for (const char c : bytes) crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ crc >> 8;
    return crc ^ 0xFFFFFFFF;
}
