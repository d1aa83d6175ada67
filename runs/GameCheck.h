#pragma once
// The game at one moment, as a run checks it.
//
// The check: a 64-bit XXH3 hash over everything the game is then (its
// variables, the 640 x 480 pixels and the text layer), kept with the variables
// themselves, so that a check that fails can say what differs, and with how
// far the game had got. docs/runs.md gives the bytes hashed, in order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/Screen.h"

// The game's variables as name and value.
using StateFields = std::vector<std::pair<std::string, float>>;

// How far the game had got: the keys it had read and its time (the sum of its
// Delays). Both follow from the keys, as the rest does, but neither is hashed.
struct GameProgress {
    std::size_t keys = 0;
    std::uint64_t delayTotal = 0;
    bool operator==(const GameProgress&) const = default;
};

struct GameCheck {
    std::uint64_t hash = 0;
    StateFields fields;
    std::optional<GameProgress> progress;  // none in the checks of a run made before they gave it
    bool operator==(const GameCheck&) const = default;
};

// The check of `fields` and `screen`, without the progress.
GameCheck CheckOf(const StateFields& fields, const Screen& screen);
// The check of the game as it is now, on the active screen, with its progress.
GameCheck CheckOfGameNow(const StateFields& fields);

// The hash as 16 lower-case hex digits, as it is written everywhere.
std::string HashText(std::uint64_t hash);
// Exactly 16 lower-case hex digits, or none.
std::optional<std::uint64_t> ParseHashText(std::string_view text);

// What differs between a recorded check and the game's, in a few words; none
// when they agree. The hash, every variable and the progress the recording
// gives are compared, since any could be edited alone. A check taken after
// other keys than the run now gives it says so alone, as what it is: "the run
// has a key fewer than its checks expect". Else each variable that differs, as
// "heroX 315 ≠ 320", or one the game has not, and the time, as "time 0:41.37 ≠
// 0:41.38"; else the screen.
std::optional<std::string> CheckDifference(const GameCheck& recorded, const GameCheck& now);

// "the run has a key fewer than its checks expect", "… 3 keys more …": a run
// whose check was taken after `expected` keys and comes after `has`.
std::string KeyCountDifference(std::size_t expected, std::size_t has);

// The shortest form that reads back as the same float: the fewest significant
// digits that do (nine always do), written plainly, as 70 or 20.5, unless the
// exponent form is shorter. `value` is finite.
std::string ShortestFloat(float value);
