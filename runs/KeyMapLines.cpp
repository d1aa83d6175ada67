#include "runs/KeyMapLines.h"

#include <algorithm>

#include "messages/Messages.h"
#include "runs/KeyScript.h"
#include "runs/TextLines.h"
#include "window/Controls.h"
#include "window/IgnoringCase.h"

namespace {

// What a key does named in any case, with spaces anywhere or none: "Jump",
// "walk left", "WalkLeft".
bool SameAction(std::string_view name, std::string_view action) {
    const auto letters = [](std::string_view text) {
        std::string kept;
        for (const char c : text) {
            if (c != ' ') kept += c;
        }
        return kept;
    };
    return EqualIgnoringCase(letters(name), letters(action));
}

// A name of letters and spaces alone is a key named by a word, which may have
// been meant as what the key does.
bool IsWord(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
        return c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// A key script's name, exactly as key scripts read it (p is not P), or what the key does.
Result<Key> GameKeyNamed(std::string_view token) {
    for (const GameKeyAction& key : GameKeyActions()) {
        if (SameAction(token, key.action)) return ParseKey(key.key);
    }
    Result<Key> key = ParseKey(token);
    if (!key && IsWord(token)) {
        return Failure{key.error() +
                       " (a game key is named as in key scripts, or by what it does: " + GameKeyActionNames() + ")"};
    }
    return key;
}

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
    const Result<Key> key = GameKeyNamed(token);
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

std::string KeyMapLine(const MovedKey& moved) {
    return TokenOf(moved.key) + " = " + std::string(PlaceName(moved.place));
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
