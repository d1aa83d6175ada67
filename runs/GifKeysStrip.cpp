#include "runs/GifKeysStrip.h"

#include <algorithm>

#include "runs/KeyScript.h"
#include "screen/Screen.h"

namespace {

// The game's text font, as the screen draws it: sixteen rows a character, top
// first, the most significant bit leftmost.
constexpr std::uint8_t kGlyphs[95][Screen::kCellHeight] = {
#include "screen/FontGlyphs.inc"
};
constexpr char kFirstGlyph = ' ';

// A dark grey line, then the text row between a little space above and below.
constexpr int kLineColour = 8;
constexpr int kTextTop = 2;
static_assert(kTextTop + Screen::kCellHeight + 2 == GifKeysStrip::kHeight);
// The game's own text colour for the key just read, and its darker cyan for the others.
constexpr int kNewestColour = 11;
constexpr int kOlderColour = 3;

constexpr std::size_t kRow = Screen::kWidth;

}  // namespace

GifKeysStrip::GifKeysStrip() : pixels_(kRow * kHeight) {
    std::fill(pixels_.begin(), pixels_.begin() + kRow, static_cast<std::uint8_t>(kLineColour));
}

bool GifKeysStrip::Show(const std::vector<Key>& read) {
    if (read.size() == shown_) return false;
    for (; shown_ < read.size(); ++shown_) {
        if (!newest_.empty()) Write(newestColumn_, newest_, kOlderColour);
        std::string name = TokenFor(read[shown_]);
        if (column_ + static_cast<int>(name.size()) > Screen::kTextColumns) {
            std::fill(pixels_.begin() + kRow * kTextTop, pixels_.begin() + kRow * (kTextTop + Screen::kCellHeight), 0);
            column_ = 0;
        }
        Write(column_, name, kNewestColour);
        newestColumn_ = column_;
        newest_ = std::move(name);
        column_ += static_cast<int>(newest_.size()) + 1;
    }
    return true;
}

void GifKeysStrip::Write(int column, const std::string& text, int colour) {
    for (const char c : text) {
        const std::uint8_t* glyph = kGlyphs[c - kFirstGlyph];
        const std::size_t left = static_cast<std::size_t>(column++) * Screen::kCellWidth;
        for (int y = 0; y < Screen::kCellHeight; ++y) {
            std::uint8_t* row = pixels_.data() + (kTextTop + y) * kRow + left;
            for (int x = 0; x < Screen::kCellWidth; ++x) {
                row[x] = ((glyph[y] >> (Screen::kCellWidth - 1 - x)) & 1) != 0 ? static_cast<std::uint8_t>(colour) : 0;
            }
        }
    }
}
