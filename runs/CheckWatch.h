#pragma once
// A replay held to its run's checks: each is compared where the game is about
// to read the key after it, its hash and its variables alike, and the first
// that fails is told at once.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runs/GameCheck.h"
#include "runs/RunFile.h"

// Where a replay went apart from its run, and how.
struct RunDifference {
    std::size_t afterKeys;
    int keyLine;       // the line of that key in the run; 0 when unknown or before the first key
    std::string what;  // "heroX 315 ≠ 320", or how the game ended early
};

// "after key 1,204 (line 80)", "before the first key".
std::string WhereText(const RunDifference& difference);

class CheckWatch {
public:
    // The checks of a run of `keys` keys. `told` hears of the first difference as
    // soon as it is found.
    CheckWatch(RunChecks checks, std::size_t keys, StateFields (*state)(),
               std::function<void(const RunDifference&)> told);

    // At each moment the game is about to read a key.
    void AtKeyRead();
    // Once the replay has stopped: a game that ended itself is compared with the
    // check after its last key, and one that ended before a recorded run's last
    // key differs there. A check not reached that was taken after other keys
    // than the run gives it differs as that, wherever the replay stopped.
    void AtEnd(bool ended);

    const std::optional<RunDifference>& Difference() const { return difference_; }
    // The first check the replay did not reach, when it stopped before one.
    const RunCheck* Unreached() const { return next_ < checks_.size() ? &checks_[next_] : nullptr; }

private:
    void Compare();
    void Differ(RunDifference difference);

    RunChecks checks_;
    std::size_t keys_;
    StateFields (*state_)();
    std::function<void(const RunDifference&)> told_;
    std::size_t next_ = 0;  // the next check to compare
    std::optional<RunDifference> difference_;
};
