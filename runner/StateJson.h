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

std::string StateJson(const RunSummary& summary, const Screen& screen);
