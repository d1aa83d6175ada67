#pragma once
// The CRC-32 that every PNG chunk carries (the reflected polynomial 0xEDB88320,
// as in ISO 3309), our own, so that a chunk is checked and made with no library
// at all, in the page too.
#include <cstdint>
#include <string_view>

std::uint32_t Crc32(std::string_view bytes);
