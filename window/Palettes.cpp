#include "window/Palettes.h"

#include <vector>

#include "messages/Messages.h"

namespace {

// What the player must tell apart, and from black: the red rings from the
// green box, the red rings from the light-blue ones, the box from the ledges,
// and the hero from the ledges he stands on. Each set moves only what its
// players would lose and keeps the rest of the game's look; tests/window/
// PalettesTest.cpp holds each to its pairs under a simulation of the vision it
// is for.
// clang-format off
constexpr DisplayPalette kPalettes[] = {
    {"game", "the game's own colours", kPalette},
    // Red as orange, the greens toward sky blue and white-cyan, the hero a
    // brighter blue and the ledges a lighter grey: apart on the yellow-blue axis
    // and in lightness, which red-green vision keeps.
    {"red-green", "for red-green colour blindness (protanopia, deuteranopia)", {{
        {0, 0, 0},       {32, 48, 232},   {32, 160, 255},  {0, 170, 170},
        {224, 120, 0},   {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
        {120, 120, 112}, {85, 85, 255},   {180, 255, 255}, {85, 255, 255},
        {255, 176, 64},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
    }}},
    // Blue-yellow vision loses the dark blue hero against black and the ledges:
    // the hero a full blue, the ledges a lighter, warm grey.
    {"blue-yellow", "for blue-yellow colour blindness (tritanopia)", {{
        {0, 0, 0},       {0, 16, 255},    {0, 170, 0},     {0, 170, 170},
        {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
        {130, 104, 96},  {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
        {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
    }}},
    // Every colour at least 7:1 against the black background; the hero yellow.
    {"high-contrast", "every colour bright against the black", {{
        {0, 0, 0},       {255, 240, 0},   {0, 210, 0},     {0, 220, 220},
        {255, 100, 100}, {255, 80, 255},  {230, 150, 0},   {200, 200, 200},
        {150, 150, 170}, {120, 160, 255}, {0, 255, 0},     {128, 255, 255},
        {255, 140, 140}, {255, 140, 255}, {255, 255, 85},  {255, 255, 255},
    }}},
};
// clang-format on

}  // namespace

std::span<const DisplayPalette> DisplayPalettes() { return kPalettes; }

const DisplayPalette& GamePalette() { return kPalettes[0]; }

const DisplayPalette* PaletteNamed(std::string_view name) {
    for (const DisplayPalette& palette : kPalettes) {
        if (palette.name == name) return &palette;
    }
    return nullptr;
}

std::string PaletteNames(std::string_view last) {
    std::vector<std::string_view> names;
    for (const DisplayPalette& palette : kPalettes) names.push_back(palette.name);
    return Listed(names, last);
}
