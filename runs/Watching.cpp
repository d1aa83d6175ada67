/*
 * Two sides move the watch. Ask carries out the player's requests, mostly through Seek, which owes
 * a start when the live game is not waiting at the moment sought; AtKeyRead, Paced and Ended bring
 * in the live game's own progress. While a start is owed, AtKeyRead and Paced leave the sought
 * moment alone, until TakeStartOwed hands it out. The version goes up with these changes, so a
 * reader can tell when to draw again.
 */
#include "runs/Watching.h"

#include <algorithm>
#include <span>
#include <utility>

#include "messages/GameTime.h"
#include "messages/Messages.h"
#include "runs/KeyScript.h"
#include "window/Controls.h"

namespace {

// The keys a timeline shows on either side of where the watch stands: more
// than a window at its smallest text has room for.
constexpr std::size_t kKeysAround = 20;

TimelineMarkKind KindOf(TextScreen screen) {
    switch (screen) {
        case TextScreen::Title: return TimelineMarkKind::Title;
        case TextScreen::Briefing: return TimelineMarkKind::Briefing;
        case TextScreen::Win: return TimelineMarkKind::Win;
        case TextScreen::DeathScene: return TimelineMarkKind::DeathScene;
    }
    return TimelineMarkKind::Title;
}

}  // namespace

Watching::Watching(RunFilm film, std::optional<std::size_t> pausedAt) : film_(std::move(film)) {
    if (pausedAt) {
        moment_ = std::min(*pausedAt, End());
        playing_ = false;
    }
    time_ = film_.Time(moment_);
}

std::string Watching::Where() const { return "key " + Counted(moment_) + " of " + Counted(End()); }

std::string Watching::Note() const {
    if (playing_) return {};
    return (moment_ == End() ? "the end - " : "paused - ") + WatchHint();
}

std::string Watching::Title() const { return "watching - " + Where() + " - " + GameTimeText(time_); }

TimelineView Watching::Timeline() const {
    TimelineView view{End(), moment_, playing_, {}, {}, Where(), GameTimeText(time_), Note()};
    for (const FilmMark& mark : film_.Marks()) view.marks.push_back({mark.moment, KindOf(mark.screen)});
    const std::span<const Key> keys = film_.Keys();
    // Keys count from 1, so at moment 100 this shows 81 to 120: twenty played and twenty to come.
    const std::size_t first = moment_ > kKeysAround ? moment_ - kKeysAround + 1 : 1;
    const std::size_t last = std::min(End(), moment_ + kKeysAround);
    for (std::size_t n = first; n <= last; ++n) view.keys.push_back({n, TokenFor(keys[n - 1])});
    return view;
}

TimelinePoint Watching::Point(std::size_t moment) const {
    moment = std::min(moment, End());
    TimelinePoint point{moment, "key " + Counted(moment) + " - " + GameTimeText(film_.Time(moment)),
                        RunFilm::kThumbnailWidth, RunFilm::kThumbnailHeight,
                        std::vector<std::uint8_t>(RunFilm::kThumbnailPixels)};
    film_.Thumbnail(moment, std::span<std::uint8_t, RunFilm::kThumbnailPixels>(point.picture));
    return point;
}

bool Watching::Ask(const std::vector<WatchAsk>& asks) {
    for (const WatchAsk& ask : asks) {
        switch (ask.kind) {
            case WatchAsk::Kind::PlayOrPause:
                if (moment_ == End() && !playing_) {
                    // Seek comes first because it clears playing_ when moment 0 is also the end,
                    // as in a run without keys.
                    Seek(0);
                    playing_ = true;
                } else {
                    playing_ = !playing_;
                }
                break;
            case WatchAsk::Kind::Back:
                playing_ = false;
                Seek(moment_ > 0 ? moment_ - 1 : 0);
                break;
            case WatchAsk::Kind::Forward:
                playing_ = false;
                // Between 6 and 7 moment_ is already 7, so Right stops at 7; standing at 7, it
                // goes to 8.
                Seek(std::min(End(), between_ ? moment_ : moment_ + 1));
                break;
            case WatchAsk::Kind::ToStart: Seek(0); break;
            case WatchAsk::Kind::ToEnd: Seek(End()); break;
            case WatchAsk::Kind::SeekTo: Seek(std::min(End(), ask.moment)); break;
            case WatchAsk::Kind::TakeOver:
                if (!takenOverAt_) takenOverAt_ = moment_;
                break;
            case WatchAsk::Kind::Close: closed_ = true; break;
        }
    }
    if (!asks.empty()) Changed();
    return Leaves();
}

// The run's end holds: the watch stands there paused.
void Watching::Seek(std::size_t moment) {
    moment_ = moment;
    time_ = film_.Time(moment);
    between_ = false;
    if (moment == End()) playing_ = false;
    // Assigned afresh at each seek, so a later one can cancel the start: with the game waiting at
    // 5, Right then Left in one batch ends at 5 and owes nothing. With liveAt_ empty, any moment
    // owes one.
    startOwed_ = liveAt_ != moment;
}

void Watching::AtKeyRead(std::size_t keysRead, std::uint64_t time) {
    // A repeated report of the same wait must not undo a seek or a pause made during it.
    if (liveAt_ == keysRead) return;
    liveAt_ = keysRead;
    if (startOwed_) return;  // it heads elsewhere
    moment_ = keysRead;
    time_ = time;
    between_ = false;
    if (moment_ == End()) playing_ = false;
    Changed();
}

void Watching::Paced(std::size_t keysRead, std::uint64_t time) {
    // The game has left its wait, so from here even a seek to moment_ needs a start.
    liveAt_.reset();
    if (startOwed_ || (between_ && time == time_)) return;
    moment_ = keysRead;
    time_ = time;
    between_ = true;
    Changed();
}

void Watching::Ended() {
    // The finished game counts as waiting at the end: a seek there owes nothing, and one to any
    // earlier moment owes a start.
    liveAt_ = End();
    startOwed_ = false;
    moment_ = End();
    time_ = film_.Time(End());
    between_ = false;
    playing_ = false;
    Changed();
}

std::optional<std::size_t> Watching::TakeStartOwed() {
    if (!startOwed_) return std::nullopt;
    startOwed_ = false;
    // Forgets the old game's place, so that the new game's first report counts even at the same
    // moment.
    liveAt_.reset();
    return moment_;
}
