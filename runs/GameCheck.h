#pragma once
// The check of the game at one moment: a 64-bit XXH3 hash over everything the
// game is then (its variables, the 640 x 480 pixels and the text layer), kept
// with the variables themselves, so that a check that fails can say what differs.
// docs/runs.md gives the bytes hashed, in order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runner/StateJson.h"
#include "screen/Screen.h"

struct GameCheck {
    std::uint64_t hash = 0;
    StateFields fields;
    bool operator==(const GameCheck&) const = default;
};

GameCheck CheckOf(const StateFields& fields, const Screen& screen);

// The hash as 16 lower-case hex digits, as it is written everywhere.
std::string HashText(std::uint64_t hash);
// Exactly 16 lower-case hex digits, or none.
std::optional<std::uint64_t> ParseHashText(std::string_view text);

// What differs between a recorded check and the game's, in a few words: each
// variable that differs as "heroX 315 ≠ 320", else the screen.
std::string CheckDifference(const GameCheck& recorded, const GameCheck& now);
