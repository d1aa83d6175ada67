#pragma once
// The player's own keys as lines of text, "GAME KEY = PLACE": the settings
// file's [keys] section, and the page's key map in the browser's storage.
//
//   Right = D
//   Space = Keypad0
//
// The game key is one key-script token (Right, Space, P, chr:16 ...) or what
// the key does (Walk right, Jump ...: window/Controls.h), the place a key by
// where it is, named as on a US keyboard (window/KeyPlaces.h): the D key then
// types Right as the right arrow still does. A place takes one game key; a
// game key may have several places.
#include <string>
#include <string_view>
#include <vector>

#include "messages/Result.h"
#include "window/KeyPlaces.h"

// One line, blank and comment lines not included; a fault leaves the map as it was.
Status AddKeyMapLine(std::string_view line, KeyMap& map);

struct ParsedKeyMap {
    KeyMap keys;
    std::vector<std::string> problems;  // "line N: ..." for each line left out
};

// The line for one key of the map, as AddKeyMapLine reads it: "Right = D".
std::string KeyMapLine(const MovedKey& moved);

// Lines as the page keeps them; blank lines and those starting with # or ; are skipped.
ParsedKeyMap ParseKeyMapLines(std::string_view text);

// What a left-out line's warning ends with.
inline constexpr std::string_view kKeyLineLeftOut = "; the line is left out";
