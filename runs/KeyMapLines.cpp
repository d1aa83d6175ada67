#include "runs/KeyMapLines.h"

#include "messages/Messages.h"
#include "runs/KeyScript.h"
#include "runs/TextLines.h"

namespace {

// Trimmed: the key script's name, or the map's key as it would write it.
std::string TokenOf(const KeyText& key) {
    std::string token = FormatKeyScript({key});
    token.pop_back();
    return token;
}

}  // namespace

Status AddKeyMapLine(std::string_view line, KeyMap& map) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Failure{"not GAME KEY = PLACE, as in Right = D"};
    const std::string_view token = TrimmedLine(line.substr(0, equals));
    const std::string_view name = TrimmedLine(line.substr(equals + 1));
    const Result<Key> key = ParseKey(token);
    if (!key) return Failure{key.error()};
    const int place = PlaceNamed(name);
    if (place == kNoPlace) {
        return Failure{"no key is named " + Quoted(name) + " (keys are named by where they are on a US keyboard: " +
                       "A, 1, Space, Semicolon, Up, Keypad8 ...)"};
    }
    for (const MovedKey& moved : map) {
        if (moved.place == place)
            return Failure{std::string(PlaceName(place)) + " types " + TokenOf(moved.key) + " already"};
    }
    map.push_back({place, key->Text()});
    return Ok();
}

ParsedKeyMap ParseKeyMapLines(std::string_view text) {
    ParsedKeyMap parsed;
    int number = 0;
    ForEachLine(text, [&](std::string_view raw) {
        ++number;
        const std::string_view line = TrimmedLine(raw);
        if (IsBlankOrComment(line)) return;
        if (const Status added = AddKeyMapLine(line, parsed.keys); !added) {
            parsed.problems.push_back("line " + std::to_string(number) + ": " + added.error());
        }
    });
    return parsed;
}
