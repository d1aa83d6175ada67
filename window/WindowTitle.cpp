#include "window/WindowTitle.h"

#include <cstdio>

namespace {

constexpr const char* kName = "Zok Lad";
// ASCII only: under some locales X mangles anything else in a title.
constexpr const char* kBetween = " - ";

// As a decimal without trailing zeros: 2, 0.5, 0.015625.
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string WindowTitle(const TitleNotes& notes) {
    std::string title = kName;
    if (notes.paused) title += std::string(kBetween) + "paused (Pause goes on, Ctrl+. steps)";
    if (notes.speed) title += std::string(kBetween) + "speed " + Decimal(*notes.speed) + "x";
    return title;
}
