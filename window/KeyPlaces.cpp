/*
 * Translates between a key's place number, its name and its browser code through one constant
 * table. Each lookup scans the rows from the top, matches one column and hands back another, so
 * PlaceNamed undoes PlaceName for every place listed. No value occurs twice in a column, so the
 * order of the rows does not matter; a new row has to keep to that, or the later of two equals is
 * never found.
 */
#include "window/KeyPlaces.h"

#include "window/IgnoringCase.h"

namespace {

struct Place {
    std::string_view name;
    // A gamepad button's number starts from kFirstPadPlace instead. No row may use kNoPlace, since
    // the lookups return it for a miss.
    int usage;
    std::string_view code;
};

// clang-format off
// The names the keys that key scripts name have there; the rest are the US
// keyboard's legends, spelt out where they are punctuation.
constexpr Place kPlaces[] = {
    {"A", 4, "KeyA"},   {"B", 5, "KeyB"},   {"C", 6, "KeyC"},   {"D", 7, "KeyD"},   {"E", 8, "KeyE"},
    {"F", 9, "KeyF"},   {"G", 10, "KeyG"},  {"H", 11, "KeyH"},  {"I", 12, "KeyI"},  {"J", 13, "KeyJ"},
    {"K", 14, "KeyK"},  {"L", 15, "KeyL"},  {"M", 16, "KeyM"},  {"N", 17, "KeyN"},  {"O", 18, "KeyO"},
    {"P", 19, "KeyP"},  {"Q", 20, "KeyQ"},  {"R", 21, "KeyR"},  {"S", 22, "KeyS"},  {"T", 23, "KeyT"},
    {"U", 24, "KeyU"},  {"V", 25, "KeyV"},  {"W", 26, "KeyW"},  {"X", 27, "KeyX"},  {"Y", 28, "KeyY"},
    {"Z", 29, "KeyZ"},
    {"1", 30, "Digit1"}, {"2", 31, "Digit2"}, {"3", 32, "Digit3"}, {"4", 33, "Digit4"}, {"5", 34, "Digit5"},
    {"6", 35, "Digit6"}, {"7", 36, "Digit7"}, {"8", 37, "Digit8"}, {"9", 38, "Digit9"}, {"0", 39, "Digit0"},
    {"Enter", 40, "Enter"},          {"Esc", 41, "Escape"},             {"Backspace", 42, "Backspace"},
    {"Tab", 43, "Tab"},              {"Space", 44, "Space"},            {"Minus", 45, "Minus"},
    {"Equals", 46, "Equal"},         {"LeftBracket", 47, "BracketLeft"}, {"RightBracket", 48, "BracketRight"},
    {"Backslash", 49, "Backslash"},  {"Semicolon", 51, "Semicolon"},    {"Apostrophe", 52, "Quote"},
    {"Grave", 53, "Backquote"},      {"Comma", 54, "Comma"},            {"Period", 55, "Period"},
    {"Slash", 56, "Slash"},
    {"F1", 58, "F1"},   {"F2", 59, "F2"},   {"F3", 60, "F3"},   {"F4", 61, "F4"},   {"F5", 62, "F5"},
    {"F6", 63, "F6"},   {"F7", 64, "F7"},   {"F8", 65, "F8"},   {"F9", 66, "F9"},   {"F10", 67, "F10"},
    {"F11", 68, "F11"}, {"F12", 69, "F12"},
    {"Ins", 73, "Insert"},  {"Home", 74, "Home"},  {"PgUp", 75, "PageUp"},  {"Del", 76, "Delete"},
    {"End", 77, "End"},     {"PgDn", 78, "PageDown"},
    {"Right", 79, "ArrowRight"}, {"Left", 80, "ArrowLeft"}, {"Down", 81, "ArrowDown"}, {"Up", 82, "ArrowUp"},
    {"KeypadDivide", 84, "NumpadDivide"}, {"KeypadMultiply", 85, "NumpadMultiply"},
    {"KeypadMinus", 86, "NumpadSubtract"}, {"KeypadPlus", 87, "NumpadAdd"}, {"KeypadEnter", 88, "NumpadEnter"},
    {"Keypad1", 89, "Numpad1"}, {"Keypad2", 90, "Numpad2"}, {"Keypad3", 91, "Numpad3"}, {"Keypad4", 92, "Numpad4"},
    {"Keypad5", 93, "Numpad5"}, {"Keypad6", 94, "Numpad6"}, {"Keypad7", 95, "Numpad7"}, {"Keypad8", 96, "Numpad8"},
    {"Keypad9", 97, "Numpad9"}, {"Keypad0", 98, "Numpad0"}, {"KeypadPeriod", 99, "NumpadDecimal"},
    // The key left of Z on a keyboard with a tall Enter.
    {"NonUSBackslash", 100, "IntlBackslash"},
    // A gamepad's buttons, past every keyboard usage; no KeyboardEvent.code names them.
    {"PadA", kFirstPadPlace, "PadA"},          {"PadB", kFirstPadPlace + 1, "PadB"},
    {"PadX", kFirstPadPlace + 2, "PadX"},      {"PadY", kFirstPadPlace + 3, "PadY"},
    {"PadBack", kFirstPadPlace + 4, "PadBack"}, {"PadStart", kFirstPadPlace + 5, "PadStart"},
    {"PadUp", kFirstPadPlace + 6, "PadUp"},     {"PadDown", kFirstPadPlace + 7, "PadDown"},
    {"PadLeft", kFirstPadPlace + 8, "PadLeft"}, {"PadRight", kFirstPadPlace + 9, "PadRight"},
};
// clang-format on

}  // namespace

// "pgup" and "PgUp" both give 75. An empty name matches no row and so gives kNoPlace.
int PlaceNamed(std::string_view name) {
    for (const Place& place : kPlaces) {
        if (EqualIgnoringCase(place.name, name)) return place.usage;
    }
    return kNoPlace;
}

// Case counts here, unlike in PlaceNamed: "KeyD" gives 7, but "keyd" gives kNoPlace.
int PlaceOfCode(std::string_view code) {
    for (const Place& place : kPlaces) {
        if (place.code == code) return place.usage;
    }
    return kNoPlace;
}

// The view is of a string literal in the table, so it stays valid for as long as the program runs.
// Numbers the table skips, such as 50 and 57, give an empty name just as kNoPlace does.
std::string_view PlaceName(int place) {
    for (const Place& entry : kPlaces) {
        if (entry.usage == place) return entry.name;
    }
    return {};
}
