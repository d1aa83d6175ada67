#pragma once
// Watching a run, the same in a window and on the page: the run's film, where
// the watch stands and whether it plays, what the player asks of it, and what
// its title and timeline show. It draws nothing and runs nothing: a run
// session plays the game (RunSession::Watch) and tells the watch where the
// live game stands; the watch says where the game is to start again when it
// is sought elsewhere, and the window or the page shows it.
//
// Moment K is the game after K of the run's keys (RunFilm). Playing, the watch
// stands where the live game is: at moment K while it is about to read key
// K + 1, and between K - 1 and K while it plays key K on. Sought to another
// moment, it owes the game a start there: the run's keys typed ahead, the
// first K of them replayed unseen, as a take back's start does. The run's
// end holds: the watch stays there, paused, until the player asks for more.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runs/RunFilm.h"
#include "window/Watch.h"

class Watching final : public WatchedRun {
public:
    // From the start, playing; or standing at `pausedAt` (at most the run's
    // end), paused, as a link to a moment opens it.
    explicit Watching(RunFilm film, std::optional<std::size_t> pausedAt = std::nullopt);
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    const RunFilm& Film() const { return film_; }
    // The run's last moment, its end: the number of keys the game read.
    std::size_t End() const { return film_.Moments() - 1; }
    // Where the watch stands, 0 to End().
    std::size_t Moment() const { return moment_; }
    // The game's time there (DelayTotal units): the live game's while it plays
    // there, the film's at a moment sought.
    std::uint64_t Time() const { return time_; }

    // --- What the window or the page asks (WatchedRun) ---
    std::uint64_t Version() const override { return version_; }
    bool Playing() const override { return playing_; }
    // "watching - key 120 of 1,204 - 0:12.34".
    std::string Title() const override;
    // Paused: "paused - " or "the end - ", and the keys that play on; nothing
    // while it plays.
    std::string Note() const override;
    // The run from 0 to End(), where the watch stands, the text screens, the
    // keys around the moment and its time.
    TimelineView Timeline() const override;
    // Moment `moment` (at most End()): its thumbnail, its key and its time.
    TimelinePoint Point(std::size_t moment) const override;
    // Space plays or pauses, and at the end plays again from the start; Left
    // and Right go one key back and on, and pause there (Right from between
    // two moments goes to the next); Home goes to the start and a click or a
    // drag to its moment, playing on if the watch played; End goes to the end.
    // Enter takes the game over where the watch stands; Esc closes the watch.
    // True when the game under way is to leave: started again elsewhere,
    // taken over or closed.
    bool Ask(const std::vector<WatchAsk>& asks) override;

    // --- What the run session tells of the live game ---
    // It is about to read the key after `keysRead` of the run's keys, at game
    // time `time`. At the run's end the watch pauses.
    void AtKeyRead(std::size_t keysRead, std::uint64_t time);
    // It paced a Delay of the key after `keysRead - 1` keys, and it is now at
    // game time `time`.
    void Paced(std::size_t keysRead, std::uint64_t time);
    // It ended itself after the run's last key: the watch stands at the end.
    void Ended();

    // --- What the run session asks ---
    // The start the game owes, at the moment given, if the watch was sought
    // where the live game is not; settled by asking.
    std::optional<std::size_t> TakeStartOwed();
    // Where the player took the game over: the keys kept.
    std::optional<std::size_t> TakenOverAt() const { return takenOverAt_; }
    bool Closed() const { return closed_; }
    // The game under way is to leave, for any of the three above.
    bool Leaves() const { return startOwed_ || takenOverAt_ || closed_; }

private:
    void Seek(std::size_t moment);
    // "key 120 of 1,204".
    std::string Where() const;
    void Changed() { ++version_; }

    const RunFilm film_;
    std::size_t moment_ = 0;
    std::uint64_t time_ = 0;
    bool playing_ = true;
    // The live game plays key moment_ on, between moment_ - 1 and moment_.
    bool between_ = false;
    // Where the live game is about to read a key, while it is there.
    std::optional<std::size_t> liveAt_;
    bool startOwed_ = false;
    std::optional<std::size_t> takenOverAt_;
    bool closed_ = false;
    std::uint64_t version_ = 0;
};
