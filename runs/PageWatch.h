#pragma once
// Watching a linked run on the page. Its timeline stands at one moment of the
// run's film (runs/RunFilm.h). Played, the run plays in the game itself, from
// the moment it was sought at: the keys up to there replay unseen, and the rest
// are typed ahead as a link's keys always were. Paused, the page shows the
// film's picture of the moment, which is the one `--at` gives. Taken over, the
// game goes on from the moment as the player's own. Once the game has read
// every key of the run the watch is over, and the keyboard the game's again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "runs/PageRuns.h"
#include "screen/Backend.h"

// A link's #at=, a number of keys as --at reads its value, for a run of `keys`
// keys: none when it names none. One that is not a number from 0 to `keys` is
// said through `say`, and the run is watched from its start.
std::optional<std::size_t> ReadLinkAt(const std::optional<std::string>& at, std::size_t keys, const PageLine& say);

// What the watch does next.
enum class WatchStep {
    Show,      // the moment, paused
    Play,      // the game from the moment on
    TakeOver,  // the game from the moment on, as the player's
    Over,      // the game has read every key of the run
};

class PageWatch {
public:
    // A run's watch through moments 0 to `last` (its film's Moments() - 1),
    // opened paused at `at`, else played from its start.
    PageWatch(std::size_t last, std::optional<std::size_t> at);

    WatchStep Step() const { return step_; }
    // Where the watch stands: the moment shown, the one played from or reached
    // since, or taken over at.
    std::size_t Moment() const { return moment_; }
    std::size_t Last() const { return last_; }

    // The page's asks, which an ended watch ignores. Shown paused at `moment`
    // (at most the last).
    void Seek(std::size_t moment);
    // Played from the moment shown, or paused at the one reached.
    void PlayOrPause();
    void TakeOver();

    // The game played reached `moment`.
    void Reached(std::size_t moment);

private:
    const std::size_t last_;
    std::size_t moment_;
    WatchStep step_;
};

// The game's time as it goes, and the moments it reaches, for the page to show.
struct WatchLines {
    std::function<void(std::uint64_t delayTotal)> time;
    std::function<void(std::size_t moment, std::uint64_t delayTotal)> reached;
};

// The page's backend as each game on it sees it: its time told as it changes,
// and while a run is watched the moments its game reaches, and the game
// stopped as soon as the watch asks for anything but playing on. While it is
// watched its text screens are held as the live backend holds them, but for
// a key from the keyboard, which is the watch's.
class WatchedBackend final : public Backend {
public:
    // `watch`: the watch of the game played, none for a game of the player's own.
    WatchedBackend(Backend& live, PageWatch* watch, const WatchLines& lines);

    void PumpEvents(KeyBuffer& keys) override;
    void Pause(double iterations) override;
    void AwaitInput(KeyBuffer& keys) override;
    void LingerOnTextScreen() override;
    void ShowNote(const std::string& note) override { live_.ShowNote(note); }

private:
    bool Watching() const;
    void Follow();

    Backend& live_;
    PageWatch* const watch_;
    const WatchLines& lines_;
    std::optional<std::uint64_t> shownTime_;  // in the hundredths the page shows
    std::optional<std::size_t> reached_;
};
