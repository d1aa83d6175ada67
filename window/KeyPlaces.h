#pragma once
// Keys by their place on the keyboard, whatever the layout prints on them, and
// the player's map of game keys onto places. A place is the key's USB HID
// keyboard usage, which is what SDL's scan codes are; the page's keys name their
// place as KeyboardEvent.code does. The places are named as on a US keyboard:
// on a French one the key named A is where a US keyboard has it, labelled Q.
// A gamepad's button is a place as well, so the map moves it as it moves a key.
#include <string_view>
#include <vector>

#include "screen/Keyboard.h"

// A gamepad's buttons have places too, from here on in the order of PadButton
// (window/GamepadKeys.h), named PadA, PadB ... PadRight.
inline constexpr int kFirstPadPlace = 1000;

// A place that no name stands for: an unknown key, or one that may not be moved
// (Shift, Ctrl, Alt, the system keys, the locks and Print Screen).
inline constexpr int kNoPlace = 0;

// Names in any case, as key scripts read theirs.
int PlaceNamed(std::string_view name);
// The place of a KeyboardEvent.code ("KeyD", "ArrowUp", "Numpad8").
int PlaceOfCode(std::string_view code);
// Empty for kNoPlace and the places without a name.
std::string_view PlaceName(int place);

// A press at `place` types `key` in place of what the key would have typed; the
// keys not named keep theirs.
struct MovedKey {
    int place = kNoPlace;
    KeyText key;
    bool operator==(const MovedKey&) const = default;
};
using KeyMap = std::vector<MovedKey>;
