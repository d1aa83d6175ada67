#pragma once
// What the page tells assistive technology of the game's screen, which it
// draws as pixels only: what is on it, and on a text screen the rows as the
// game printed them.
#include <optional>
#include <string>

#include "runs/TextScreens.h"
#include "screen/Screen.h"

struct ScreenText {
    std::string shows;  // "the title page", "the game in play" ...
    // The text screen's rows that hold anything, one a line, without the
    // blanks after them; none in play.
    std::string rows;
    bool operator==(const ScreenText&) const = default;
};

// The screen as it stands where the game is about to read a key, waiting on
// `waitsOn` if it is a text screen.
ScreenText TextOfScreen(std::optional<TextScreen> waitsOn, const Screen& screen);
