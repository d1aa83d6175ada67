#pragma once
// The colours the window and the page show the game's 16 in: the game's own, or
// one of the sets for players who would lose a difference the game relies on.
// They are the display's alone: the screen the game reads, the screenshots, the
// GIFs and the checks keep the game's colours (screen/Palette.h).
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "screen/Palette.h"

struct DisplayPalette {
    std::string_view name;         // as --palette, the settings file and the page name it
    std::string_view description;  // one line, lower case and without a full stop
    std::array<Rgb, kPalette.size()> colours;
};

// The game's own colours first: the default.
std::span<const DisplayPalette> DisplayPalettes();
const DisplayPalette& GamePalette();

// None for a name no palette has; names are matched exactly.
const DisplayPalette* PaletteNamed(std::string_view name);

// "game, red-green, ..." with `last` before the last name ("or", "and").
std::string PaletteNames(std::string_view last);
