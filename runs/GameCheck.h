#pragma once
// The game at one moment, as a run checks it and --state writes it.
//
// The check: a 64-bit XXH3 hash over everything the game is then (its
// variables, the 640 x 480 pixels and the text layer), kept with the variables
// themselves, so that a check that fails can say what differs. docs/runs.md
// gives the bytes hashed, in order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/Screen.h"

// The game's variables as name and value.
using StateFields = std::vector<std::pair<std::string, float>>;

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

// What differs between a recorded check and the game's, in a few words; none
// when they agree. The hash and every variable the recording gives are
// compared, since either could be edited alone: each variable that differs as
// "heroX 315 ≠ 320", or one the game has not; else the screen.
std::optional<std::string> CheckDifference(const GameCheck& recorded, const GameCheck& now);

// The game's state at the end of a run.
struct RunSummary {
    StateFields fields;
    bool ended;
    std::uint64_t delayTotal;
};

// The JSON that --state writes: the fields, "ended", "delayTotal", the check of
// the game as it is now, and the text rows.
std::string StateJson(const RunSummary& summary, const Screen& screen);

// The shortest form that reads back as the same float: the fewest significant
// digits that do (nine always do), written plainly, as 70 or 20.5, unless the
// exponent form is shorter. `value` is finite.
std::string ShortestFloat(float value);
