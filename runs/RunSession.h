#pragma once
// One game played as a run, wherever it is played: from the title page, with
// keys typed ahead and held to the checks of the run they come from, written
// down as it goes, started again from the keys that stand whenever a move is
// taken back or played again, and ended with the run as it stopped, its moves
// taken back said in its assisted line. A game may also take over a run at one
// of its keys, and goes on from there as the player's own; and a run may be
// watched, started again wherever the watch is sought.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runs/CheckWatch.h"
#include "runs/GameCheck.h"
#include "runs/RunFile.h"
#include "runs/RunRecorder.h"
#include "runs/Splits.h"
#include "runs/TakeBack.h"
#include "screen/Backend.h"
#include "screen/Keyboard.h"
#include "screen/Platform.h"
#include "window/WindowKeys.h"

class Watching;  // runs/Watching.h

// The game as a run session plays it.
struct SessionGame {
    void (*play)();          // runs until the program ends
    StateFields (*state)();  // the game's variables
    void (*reset)();         // back to the state of a fresh start, for a game started again
};

// What a game starts with: keys typed ahead, and the checks of the run that the
// first `checkedKeys` of them come from, which the game is held to.
struct TypedAhead {
    std::vector<Key> keys;
    RunChecks checks;
    std::size_t checkedKeys = 0;
};

// What a session tells as it goes; either may be left empty.
struct SessionHooks {
    // The first place where the game went apart from the checks it is held to,
    // as soon as it is found: `playsOn` while the game goes on, false at its end.
    std::function<void(const RunDifference& difference, bool playsOn)> apart;
    // The game is about to read a key, and the run is written down up to there.
    std::function<void()> keyRead;
};

// Where a game taken over came from: the run, known by the check its replay
// ends with (as a share link names it; RunFilm::EndCheck), and how many of its
// keys the game kept.
struct TakenOver {
    std::uint64_t runEnd = 0;
    std::size_t atKey = 0;
};

// The recording's line that says so, "# taken over: at key 120 of the run that
// ends with check 0123456789abcdef", a comment to key scripts.
std::string TakenOverLine(const TakenOver& from);

class RunSession {
public:
    // `recording`: the run is written down, for Run(); a headless replay that
    // keeps nothing goes without, since the checks cost it a tenth of its time.
    RunSession(const SessionGame& game, bool recording, SessionHooks hooks);
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // A game from the title page on `live` until it stops, with a line of moves
    // of its own. A difference from its checks is also noted on `live` while the
    // game plays on. The first `unseen` keys typed ahead (at most all of them)
    // replay unseen, as after a take back, and `live` sees the game from there.
    RunOutcome Play(Backend& live, TypedAhead typedAhead, std::size_t unseen = 0);
    // A game that takes over `run` at key `from.atKey` (at most its keys): the
    // run's keys up to there replay unseen, held to its checks on the way, as
    // the keys that stand do after a take back, and the game goes on on `live`
    // from where they end. Its run is the new game's, from the title page: the
    // keys kept and those that follow, its own checks, and a TakenOverLine.
    // Moves can be taken back in it as in any game, into the keys kept too. A
    // run the game ended itself, taken over at its end, ends again at once.
    RunOutcome TakeOver(Backend& live, TypedAhead run, TakenOver from);
    // `run` watched on `live` as `watching` has it: the game plays the run's
    // keys from where the watch stands, held to its checks, and starts again
    // wherever it is sought (its first keys replayed unseen, as after a take
    // back). At the run's end, or once the game has ended itself, it waits on
    // `live` for the player's asks. It returns once the watch is closed, taken
    // over (then TakeOver goes on from Watching::TakenOverAt(), once `live`
    // hands the keys to the game again), or `live` stopped it; the run is the
    // game's as it stands there. No move is taken back while watching.
    RunOutcome Watch(Backend& live, const TypedAhead& run, Watching& watching);

    // Ctrl+Z and Ctrl+Y, as a window reports them. True when they take the game
    // under way elsewhere: it starts again as soon as `live` hands back to it.
    // Between games they do nothing.
    bool Move(const std::vector<RunnerKey>& moves);

    // A game is under way.
    bool Playing() const { return playing_; }
    // The game is where it was last about to read a key, or has ended itself.
    bool AtRest() const { return recorder_.AtRest(ended_); }
    // The check of the game as it is now: once it has stopped, as it stopped.
    GameCheck CheckNow() const { return recorder_.CheckNow(); }
    // The run so far, with its taken-over and assisted lines; once the game
    // has stopped, the run as it stopped.
    std::string Run() const;
    // Where the game went apart from the checks it is held to, if it did.
    const std::optional<RunDifference>& Difference() const { return watch_.Difference(); }
    // The game's splits so far; once it has stopped, as it stopped.
    const std::vector<Split>& Splits() const { return splits_.Splits(); }
    // The text screen the game waits on at its last key read; none in play.
    std::optional<TextScreen> WaitsOn() const { return splits_.WaitsOn(); }
    // How the game went, as SplitWatch::Outcome tells it.
    std::string Outcome() const { return splits_.Outcome(); }

private:
    RunOutcome Start(Backend& live, TypedAhead typedAhead, std::size_t unseen, const StartsOwed& owed);

    const SessionGame game_;
    const bool recording_;
    const SessionHooks hooks_;
    RunRecorder recorder_;
    CheckWatch watch_;
    SplitWatch splits_;
    MoveLine line_;
    bool playing_ = false;
    bool watched_ = false;                // the game under way is a run watched
    bool ended_ = false;                  // the last game was ended by the game itself
    std::optional<TakenOver> takenOver_;  // where the last game came from, if it took over a run
};
