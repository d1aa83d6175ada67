#pragma once
// The page's runs: the run a shared link carries (or a picture dropped on the
// page, through a link to its run), its speed, whether its replay ends as
// recorded, said as the link opens (✓ or ✗), links to the run under way or the
// last one played, made where the game is at rest, and what the screen shows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "runs/RunFile.h"
#include "runs/RunSession.h"
#include "runs/ScreenText.h"
#include "screen/Backend.h"

// One line for the player.
using PageLine = std::function<void(const std::string& line)>;

// The run of a link, typed ahead as --keys types it, with the check it ended with.
struct LinkRun {
    RunScript run;
    std::optional<std::uint64_t> end;
};

// A link's #keys= and #check=, as the page's address gives them. One that does
// not read is said through `say` and left out: the game then starts without it.
LinkRun ReadLinkRun(const std::optional<std::string>& keys, const std::optional<std::string>& check,
                    const PageLine& say);

// A link's #speed=, read as --speed reads its value; none when it names none.
// One that is not a speed is said through `say`, and the game runs at speed 1.
std::optional<double> ReadLinkSpeed(const std::optional<std::string>& speed, const PageLine& say);

// The speed the page's control shows, as text: speed 1 when it reads as none.
double ReadControlSpeed(const std::string& speed);

// What the page shows of its runs.
struct PageRunLines {
    PageLine verdict;  // ✓ or ✗ and why, in place of the last
    // A link to the run asked for is ready: its run, and the check it ends with.
    std::function<void(const std::string& run, const std::string& check)> share;
    // What the screen shows, each time that changes where the game reads a key.
    std::function<void(const ScreenText& text)> screen;
};

class PageRuns {
public:
    PageRuns(const SessionGame& game, PageRunLines lines);

    // Says whether `link`'s run holds to its recording, at once: its keys
    // replayed headless, before any game (between games, as a film is made).
    void Verify(const LinkRun& link);

    // One game from the title page on `live`, `link`'s run typed ahead and
    // held to its recording (none for the player's own), its first `unseen`
    // keys replayed unseen.
    RunOutcome Play(Backend& live, const LinkRun& link, std::size_t unseen = 0);
    // A game that takes `link`'s run over at `from`, from then on the player's.
    RunOutcome TakeOver(Backend& live, const LinkRun& link, TakenOver from);

    // A link to the run: at once where the game is at rest, else once the move
    // under way has ended, so that it ends with a check.
    void Share();

    RunSession& Session() { return session_; }

private:
    void ShareIfAtRest();
    void AtKeyRead();
    void TellScreen();

    const SessionGame game_;
    const PageRunLines lines_;
    RunSession session_;
    bool shareWanted_ = false;
    std::optional<ScreenText> screenTold_;
};
