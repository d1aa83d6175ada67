#pragma once
// Taking back a move. The game is deterministic, so a position needs no saving:
// a new game replays the keys that still stand, at once and unseen, and the
// player goes on from where they end.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screen/Backend.h"
#include "screen/Keyboard.h"
#include "screen/Platform.h"
#include "window/WindowKeys.h"

// A start that a game under way owes: the keys it begins with, typed ahead,
// the first `unseen` of them replayed unseen.
struct OwedStart {
    std::vector<Key> keys;
    std::size_t unseen = 0;
};
// Asked after each of the game's steps on the live backend: the start the game
// owes now, if it owes one; asking settles it.
using StartsOwed = std::function<std::optional<OwedStart>()>;

// The keys along the run: those that stand, then those taken back, which can
// be played again until the game reads another key.
class MoveLine {
public:
    // Ctrl+Z and Ctrl+Y in the order pressed, from the keys the game has read
    // so far. True when they moved along the line: the game then owes a start
    // from the keys that stand, which PlayTakingBack gives it at its next step.
    bool Move(const std::vector<RunnerKey>& moves);
    // The start owed, from the keys that stand, all unseen; settled by asking.
    std::optional<OwedStart> TakeStartOwed();

    std::vector<Key> Standing() const {
        return {line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(standing_)};
    }
    // Moves taken back in the whole run, played again or not.
    int TakenBack() const { return takenBack_; }

private:
    // Ctrl+Z: the last key read (of `read`, all read this game) no longer
    // stands; false when none was read. Ctrl+Y: the next key taken back stands
    // again; false when there is none.
    bool TakeBack(const std::vector<Key>& read);
    bool Redo(const std::vector<Key>& read);
    void Follow(const std::vector<Key>& read);

    std::vector<Key> line_;
    std::size_t standing_ = 0;
    int takenBack_ = 0;
    bool startOwed_ = false;
};

// The recording's line that says a run was helped, "# assisted: 3 moves taken
// back", a comment to key scripts; nothing for a run that never took one back.
std::string AssistedLine(int takenBack);

// A game from its start, `typedAhead` typed ahead, on `live`, but for the first
// `unseen` of those keys, which replay on `replay`. Each time it owes a start
// (`owed`: a move taken back or played again along a MoveLine, a watch sought
// elsewhere) it starts anew, once `live` hands back to the game: the keys
// unseen replay on `replay` and the game goes on on `live` once it wants the
// next key. `resetGame` puts the game's own state back as at the program's
// start; `started`, when given, is called at each start, once the platform is
// fresh.
RunOutcome PlayTakingBack(void (*play)(), void (*resetGame)(), Backend& replay, Backend& live, const StartsOwed& owed,
                          std::vector<Key> typedAhead, std::size_t unseen = 0,
                          const std::function<void()>& started = {});
