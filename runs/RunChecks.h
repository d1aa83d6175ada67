#pragma once
// The checks of a run, kept about as compactly as the run writes them: the
// names of the game's variables once for the whole run, and for each check
// only where it was taken, its hash, the variables' values and, where the run
// gives it, the game's progress. A run read from
// a file may hold one after every key, tens of millions, so they are kept in
// blocks that are never copied as they grow.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "messages/Result.h"
#include "runs/GameCheck.h"

// Where a check was taken, and its hash.
struct RunCheck {
    std::size_t keysBefore = 0;  // the keys the game had read when it was taken
    std::uint64_t hash = 0;
    // Where it was read from: its own line, and the line of the key before it
    // (0 when none). Unused in a run being recorded.
    int line = 0;
    int keyLine = 0;
};

class RunChecks {
public:
    // The most variables a check may give. The game has eight; room is left
    // for more, but a line of a thousand is no check the game wrote, and kept
    // as it was read would cost many times its size.
    static constexpr std::size_t kMostVariables = 16;

    // Adds a check after the others. Every check of a run gives the same
    // variables, each once and in the same order, as the game writes them, and
    // the progress or none: the first decides, and one that does otherwise is
    // refused in a few words ("a check names \"heroX\" twice").
    Status Add(const RunCheck& where, const StateFields& variables, const std::optional<GameProgress>& progress);

    bool empty() const { return checks_.empty(); }
    std::size_t size() const { return checks_.size(); }
    const RunCheck& operator[](std::size_t index) const { return checks_[index]; }
    const RunCheck& back() const { return checks_.back(); }
    auto begin() const { return checks_.begin(); }
    auto end() const { return checks_.end(); }

    // The check at `index` with its variables and progress, as the game's own are.
    GameCheck Check(std::size_t index) const;

private:
    std::vector<std::string> names_;
    bool progressed_ = false;  // the checks give the progress
    std::deque<RunCheck> checks_;
    std::deque<float> values_;           // names_.size() for each check, in order
    std::deque<GameProgress> progress_;  // one for each check, where they give it
};
