#pragma once
// The strip a GIF may show under the game's picture: the keys the game has
// read, by their names in key scripts, in the game's own 8 × 16 text font and
// colours. They are written along one text row as they come, the newest bright
// and the others dim, and the row starts again when the next does not fit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/Keyboard.h"

class GifKeysStrip {
public:
    // Below a line that sets it off from the picture, one text row.
    static constexpr int kHeight = 20;

    GifKeysStrip();

    // Writes the keys of `read` (every key the game has read, in order) that it
    // has not yet shown; false when there were none.
    bool Show(const std::vector<Key>& read);

    // Palette indices row by row, as wide as the screen.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

private:
    void Write(int column, const std::string& text, int colour);

    std::vector<std::uint8_t> pixels_;
    std::size_t shown_ = 0;  // the keys read that it shows or has shown
    int column_ = 0;         // where the next key's name begins
    int newestColumn_ = 0;
    std::string newest_;  // the newest key's name; empty before the first
};
