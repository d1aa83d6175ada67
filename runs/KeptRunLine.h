#pragma once
// The line a run kept from a window carries right after its first, for the
// menu's list of the runs kept to read without playing them:
//
//   # kept: 230 keys, won in 0:41.37
//
// A comment to every reader of key scripts, as the taken-over line is.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct KeptRunSummary {
    std::size_t keys = 0;
    std::string outcome;  // as the splits tell it (runs/Splits.h)
    bool operator==(const KeptRunSummary&) const = default;
};

// The line, its newline included.
std::string KeptRunLine(const KeptRunSummary& summary);
// What the second line of `run` says, where it is such a line.
std::optional<KeptRunSummary> ReadKeptRunLine(std::string_view run);
