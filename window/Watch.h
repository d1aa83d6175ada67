#pragma once
// A run watched, as a window or a page sees it: what the player asks of the
// watch, what its timeline shows, and the watch as they ask it. What the
// watch does is the runs' (runs/Watching.h); the window shows it and passes
// the player's asks on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the player asks of a run watched, from the keys or the timeline.
struct WatchAsk {
    enum class Kind {
        PlayOrPause,  // Space, Pause or Ctrl+P
        Back,         // Left: one key back
        Forward,      // Right: one key on
        ToStart,      // Home
        ToEnd,        // End
        SeekTo,       // a click or a drag on the timeline: to `moment`
        TakeOver,     // Enter: play on from here, as the player
        Close,        // Esc
    };
    Kind kind = Kind::PlayOrPause;
    std::size_t moment = 0;  // for SeekTo
    bool operator==(const WatchAsk&) const = default;
};

// The text screens a timeline marks.
enum class TimelineMarkKind { Title, Briefing, Win, DeathScene };

struct TimelineMark {
    std::size_t moment;
    TimelineMarkKind kind;
};

// A key on the timeline, at the moment it takes the game to: the run's key n
// (from 1) at moment n. `name` as key scripts spell it.
struct TimelineKey {
    std::size_t moment;
    std::string name;
};

// What a timeline shows of the watch as it stands.
struct TimelineView {
    std::size_t end = 0;  // the run's last moment: the timeline runs from 0 to it
    std::size_t at = 0;   // where the watch stands
    bool playing = false;
    std::vector<TimelineMark> marks;  // in order
    std::vector<TimelineKey> keys;    // the keys around `at`, in order
    std::string where;                // "key 120 of 1,204"
    std::string time;                 // the game's time at `at`: "0:12.34"
    std::string note;                 // paused: "paused - " and the keys that play on; empty while playing
};

// A moment under the pointer: the run's small picture of it, 160 × 120
// palette indices row by row (RunFilm's thumbnail), and its key and time.
struct TimelinePoint {
    std::size_t moment = 0;
    std::string caption;  // "key 120 - 0:12.34"
    int width = 0, height = 0;
    std::vector<std::uint8_t> picture;
};

// The watch as a window asks it, while it shows it.
class WatchedRun {
public:
    // One more with each change to what the watch shows: a window looks
    // again only when it has changed.
    virtual std::uint64_t Version() const = 0;
    // Playing, the game runs on at its pace; paused, it stands still.
    virtual bool Playing() const = 0;
    // The title's part for where the watch is, right after the game's name,
    // and the part for how it stands, after any other.
    virtual std::string Title() const = 0;
    virtual std::string Note() const = 0;
    virtual TimelineView Timeline() const = 0;
    virtual TimelinePoint Point(std::size_t moment) const = 0;
    // The player's asks, in the order asked. True when they take the game
    // elsewhere (sought to another moment, taken over, closed): the window
    // then drops what it holds of the game under way and waits no longer, as
    // for a take back.
    virtual bool Ask(const std::vector<WatchAsk>& asks) = 0;

protected:
    ~WatchedRun() = default;
};
