#pragma once
// The game's state at the end of a run, as the JSON that --state writes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "screen/Screen.h"

// The game's variables as name and value.
using StateFields = std::vector<std::pair<std::string, float>>;

struct RunSummary {
    StateFields fields;
    bool ended;
    std::uint64_t delayTotal;
};

// The fields, "ended", "delayTotal", the check of the game as it is now, and
// the text rows.
std::string StateJson(const RunSummary& summary, const Screen& screen);

// The shortest form that reads back as the same float: the fewest significant
// digits that do (nine always do), written plainly, as 70 or 20.5, unless the
// exponent form is shorter. `value` is finite.
std::string ShortestFloat(float value);
