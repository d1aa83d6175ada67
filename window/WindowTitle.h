#pragma once
// What the window's title says: the game's name, then what the player needs to
// know at the moment. The page's title says the same.
#include <chrono>
#include <optional>
#include <string>

struct TitleNotes {
    bool paused = false;
    std::optional<double> speed;  // a speed just set, shown for kSpeedShownFor
};

inline constexpr std::chrono::seconds kSpeedShownFor(2);

std::string WindowTitle(const TitleNotes& notes);
