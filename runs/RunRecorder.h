#pragma once
// The run as it is played: the keys the game reads (the services keep them) and
// the checks taken on the way, at each text screen and after every hundred keys,
// for --record, the runs folder, the pictures and the page's links.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runs/GameCheck.h"
#include "runs/RunFile.h"

class RunRecorder {
public:
    // `state` gives the game's variables.
    explicit RunRecorder(StateFields (*state)()) : state_(state) {}

    // At each moment the game is about to read a key.
    void AtKeyRead(bool textScreen);

    // The game is where it was last about to read a key: it has read none since,
    // or it has ended itself, which it does only right after reading one.
    bool AtRest(bool ended) const;

    // The check of the game as it is now, with its progress.
    GameCheck CheckNow() const;

    // The run so far, ending with a check of the game as it is now when it is at
    // rest. Cut off in the middle of a move, it ends at its last check.
    std::string Run(bool ended) const;

private:
    // Adds the check of the game as it is now, after `read` keys.
    void Keep(RunChecks& checks, std::size_t read) const;

    StateFields (*state_)();
    RunChecks checks_;
    std::optional<std::size_t> lastRead_;  // the keys read when the game was last about to read one
};
