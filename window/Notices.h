#pragma once
// Notices: a line of the game's own text laid over the top of the picture for a
// few seconds when something has just happened (the game paused or stepped,
// a new speed, a picture saved, a move taken back or played again, a run that
// went apart from its checks, a game's end), then fading out. One at a time:
// a new one takes the place of the last. Drawn as an overlay, never into the
// game's screen, and once faded there is nothing more to draw.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "window/Overlay.h"
#include "window/Scaling.h"
#include "window/WindowKeys.h"

// "speed 2x", "speed 0.5x": as the title and the notice tell a speed.
std::string SpeedText(double speed);

class Notices {
public:
    // The time from any fixed start, as the pacer counts it.
    using Time = std::chrono::nanoseconds;
    // Shown whole this long, then fading out over kFading.
    static constexpr Time kShown = std::chrono::milliseconds(2500);
    static constexpr Time kFading = std::chrono::milliseconds(500);

    // `colours` must outlive it.
    explicit Notices(const OverlayColours& colours) : colours_(colours) {}

    // What happened, at `now`. Playing on after a pause takes away the notice
    // of the pause or of a step, and says nothing.
    void Paused(bool paused, Time now);
    void Stepped(Time now);
    void Speed(double speed, Time now);
    // The screenshot key's line: where the picture went, or why it did not.
    void Saved(std::string_view line, Time now);
    // Ctrl+Z or Ctrl+Y that moved the game.
    void Moved(RunnerKey move, Time now);
    // A run that no longer holds to its checks, as its note says it.
    void WentApart(std::string_view note, Time now);
    // A game that has ended, and what the player may do now.
    void GameEnded(std::string_view offer, Time now);

    // The notice as of `now`, empty once it has faded; and how opaque it is,
    // 0 to OverlayImage::kOpaque.
    std::string_view Text(Time now) const;
    int Opacity(Time now) const;

    // What Image would hand out differs from what it last did.
    bool Stale(PictureRect picture, Time now) const;
    // What to lay over a picture at `picture` as of `now`; none once faded.
    const OverlayImage* Image(PictureRect picture, Time now);

private:
    // A notice of the pause or a step, which playing on takes away; or another.
    enum class Kind { Pause, Other };
    void Show(std::string text, Kind kind, int colour, Time now);

    const OverlayColours& colours_;
    std::string text_;
    Kind kind_ = Kind::Other;
    int colour_ = 0;  // of the text, one of the game's
    Time since_{};
    std::uint64_t posted_ = 0;  // one more with each notice
    // As last drawn: from which notice, for which picture.
    OverlayImage image_;
    std::optional<std::uint64_t> drawnPosted_;
    PictureRect drawnPicture_;
};
