#pragma once
// The game's text screens, told apart where it waits on one for a key, by the
// game's order and its briefed flag: the title page comes first; a briefing
// follows a text screen (the title page or the win screen) at once; the win
// screen and the death scene follow play, and the win screen has cleared the
// briefed flag for the next stage's briefing.
#include <optional>

#include "runs/GameCheck.h"

enum class TextScreen { Title, Briefing, Win, DeathScene };

class TextScreens {
public:
    // At each moment the game is about to read a key: the text screen it
    // waits on, if it does. `state` gives the game's variables, and is asked
    // only on a text screen.
    std::optional<TextScreen> AtKeyRead(bool textScreen, StateFields (*state)());

private:
    bool readAny_ = false;
    bool lastWasText_ = false;
};
