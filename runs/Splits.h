#pragma once
// The splits of a game: the moments a run is timed by, each with the key that
// made it and the game's time then. Each is seen where the game is about to
// read a key, from its variables and the text screen it waits on
// (runs/TextScreens.h):
//
//   title page left, briefing left  the key that leaves it
//   box killed                      the key whose move killed it
//   escaped                         the long jump after the box's kill that
//                                   wins stage 1 (one that ends in a fatal
//                                   fall wins nothing, and is no escape)
//   win screen left, briefing left
//   fell                            the move that ended in a fatal fall
//   death scene left                the key that ends the game
//   quit                            Esc
//
// A text screen shows no Delay, so the key that leaves it is read at the time
// the screen was shown.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runs/GameCheck.h"
#include "runs/TextScreens.h"

enum class SplitKind { TitlePageLeft, BriefingLeft, BoxKilled, Escaped, WinScreenLeft, Fell, DeathSceneLeft, Quit };

// "title page left", as above.
std::string_view SplitName(SplitKind kind);

struct Split {
    SplitKind kind;
    std::size_t key;           // the key that made it, counted from 1
    std::uint64_t delayTotal;  // the game's time then
    bool operator==(const Split&) const = default;
};

// "  0:05.40 key 23: box killed", as --verify --splits lists it.
std::string SplitLine(const Split& split);

class SplitWatch {
public:
    // `state` gives the game's variables.
    explicit SplitWatch(StateFields (*state)()) : state_(state) {}

    // At each moment the game is about to read a key.
    void AtKeyRead(bool textScreen);
    // Once the game has stopped: `ended` when it ended itself.
    void AtEnd(bool ended);

    const std::vector<Split>& Splits() const { return splits_; }
    // The text screen the game waited on at the last key read; none in play.
    std::optional<TextScreen> WaitsOn() const { return waitsOn_; }

    // How the game went, once it has stopped: "won in 0:41.37", with
    // ", then quit at 0:44.02" (or fell, or stopped) when it went on; else
    // "fell at 0:12.02", "quit at 0:03.10" or, where the run just stopped,
    // "stopped at 0:03.10".
    std::string Outcome() const;

private:
    void Add(SplitKind kind, std::size_t key, std::uint64_t delayTotal) { splits_.push_back({kind, key, delayTotal}); }
    const Split* Find(SplitKind kind) const;

    StateFields (*state_)();
    std::vector<Split> splits_;
    TextScreens screens_;
    std::optional<TextScreen> waitsOn_;
    // The text screen shown at the last key read, left by the next key read.
    std::optional<SplitKind> shown_;
    std::size_t shownAt_ = 0;  // the keys read when it was shown
    std::uint64_t shownTime_ = 0;
    bool lastWasText_ = false;
    bool boxKilled_ = false;
    std::uint64_t end_ = 0;  // the game's time when it stopped
};
