#pragma once
// The window's title: the game's name, then what the player is to know just
// now, each part after a dash: where the game is (its time, or a watch's key),
// a notice of something just done, how the game stands (paused), and what the
// player can do. The window may ask for it as
// often as it likes: it is only put together again when a part has come or
// gone. The page's title says the same.
#include <chrono>
#include <optional>
#include <string>

// The title's first part, and all of it while nothing else is to be said.
inline constexpr const char* kGameName = "Zok Lad";

class WindowTitle {
public:
    // The time from any fixed start, as the pacer counts it.
    using Time = std::chrono::nanoseconds;
    // How long a notice stays in the title, unless told otherwise.
    static constexpr Time kNoticeTime = std::chrono::seconds(5);
    // A title whose only change is where the game is comes no more often than
    // this: a window manager redraws its frame for each.
    static constexpr Time kProgressEvery = std::chrono::milliseconds(100);

    // Where the game is, such as its time: right after the name, and it
    // stays until set again. It changes as the game goes, and the title
    // follows it at most every kProgressEvery. Empty for none.
    void SetProgress(std::string progress);
    // How the run holds to the run it replays, such as where it went apart:
    // first after the name, and it stays until set again. Empty for none.
    void SetRunNote(std::string note);
    // What the player can do now, such as the keys; it stays until set again.
    // Empty for none.
    void SetHint(std::string hint);
    // How the game stands, such as paused; it stays until set again, and comes
    // after a notice and before the hint. Empty for none.
    void SetState(std::string state);
    // Something just done, such as where a screenshot went: shown from `now` for
    // `shownFor`, first after the name. Empty for none.
    void SetNotice(std::string notice, Time now, Time shownFor = kNoticeTime);
    // The title as of `now`, where it differs from the one last handed out
    // (kGameName, at first).
    std::optional<std::string> Changed(Time now);

    // The title as of `now`, whether or not it changed.
    std::string Text(Time now) const;
    // When the notice leaves the title, or left it.
    Time NoticeEnds() const { return noticeEnds_; }

private:
    std::string progress_;
    bool progressChanged_ = false;
    Time handedOut_{};  // when the last title was handed out
    std::string runNote_;
    std::string hint_;
    std::string state_;
    std::string notice_;
    Time noticeEnds_{};
    bool partsChanged_ = false;
    bool noticeShown_ = false;  // the last title handed out has the notice in it
    std::string last_ = Text(Time{});
};
