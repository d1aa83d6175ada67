#pragma once
// A captured screen rectangle, in the buffer the game keeps its poses in.
#include <array>
#include <cstddef>

// 251 single-precision words (1004 bytes), like the game's own image arrays.
// The capture bytes are laid into the words' storage; see Screen::Capture.
struct ImageArray {
    std::array<float, 251> words{};
};

inline constexpr std::size_t kImageArrayBytes = sizeof(ImageArray::words);
