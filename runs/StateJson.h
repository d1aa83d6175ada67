#pragma once
// The game's state as --state writes it and the page shows it: one JSON object.
#include <cstdint>
#include <string>
#include <vector>

#include "runs/GameCheck.h"
#include "runs/Splits.h"
#include "screen/Screen.h"

// The game's state at the end of a run.
struct RunSummary {
    StateFields fields;
    bool ended;
    std::uint64_t delayTotal;
    std::vector<Split> splits;
};

// The fields; "ended"; "delayTotal" and "time", the game's time exactly and as
// shown ("0:41.37"); the check of the game as it is now; the splits, each as
// {"split", "key", "time", "delayTotal"}; and the text rows.
std::string StateJson(const RunSummary& summary, const Screen& screen);
