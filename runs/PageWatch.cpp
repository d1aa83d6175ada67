#include "runs/PageWatch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "messages/Messages.h"
#include "runs/KeyScript.h"
#include "screen/Platform.h"
#include "window/Pacer.h"

namespace {

// The game's time in the hundredths the page shows of it.
constexpr std::uint64_t kHundredth = 10000;

// While a run is watched the page may ask for another moment at any time, so
// the game's pauses are waited out a hundredth at a time: a long one (at a slow
// speed, or a text screen held) never keeps the page waiting. The pacer keeps
// the time across them, so that the pieces last as long as the whole.
constexpr double kWatchedPiece = kHundredth;
// A text screen held up, as a window holds it, in the game's iterations.
const double kHoldIterations = std::chrono::duration<double, std::micro>(Pacer::kTextScreenHold).count();

}  // namespace

std::optional<std::size_t> ReadLinkAt(const std::optional<std::string>& at, std::size_t keys, const PageLine& say) {
    if (!at) return std::nullopt;
    const Result<std::size_t> read = ParseKeyCount("The link's at", *at);
    if (read && *read <= keys) return *read;
    say("The link's at needs a number of keys from 0 to " + std::to_string(keys) + ", not " + Quoted(*at) +
        "; the run is watched from its start.");
    return std::nullopt;
}

PageWatch::PageWatch(std::size_t last, std::optional<std::size_t> at)
    : last_(last), moment_(at.value_or(0)), step_(at ? WatchStep::Show : WatchStep::Play) {}

void PageWatch::Seek(std::size_t moment) {
    if (step_ == WatchStep::Over) return;
    moment_ = std::min(moment, last_);
    step_ = WatchStep::Show;
}

void PageWatch::PlayOrPause() {
    if (step_ == WatchStep::Show) {
        step_ = WatchStep::Play;
    } else if (step_ == WatchStep::Play) {
        step_ = WatchStep::Show;
    }
}

void PageWatch::TakeOver() {
    if (step_ != WatchStep::Over) step_ = WatchStep::TakeOver;
}

void PageWatch::Reached(std::size_t moment) {
    if (step_ != WatchStep::Play) return;
    moment_ = std::min(moment, last_);
    if (moment >= last_) step_ = WatchStep::Over;
}

WatchedBackend::WatchedBackend(Backend& live, PageWatch* watch, const WatchLines& lines)
    : live_(live), watch_(watch), lines_(lines) {}

void WatchedBackend::PumpEvents(KeyBuffer& keys) {
    Follow();
    live_.PumpEvents(keys);
    Follow();
}

void WatchedBackend::Pause(double iterations) {
    if (!Watching()) {
        live_.Pause(iterations);
        return Follow();
    }
    double left = iterations;
    do {
        const double piece = std::min(left, kWatchedPiece);
        live_.Pause(piece);
        left -= piece;
        Follow();
    } while (left > 0);
}

void WatchedBackend::AwaitInput(KeyBuffer& keys) {
    Follow();
    live_.AwaitInput(keys);
    Follow();
}

void WatchedBackend::LingerOnTextScreen() {
    Follow();
    if (Watching()) return Pause(kHoldIterations);
    live_.LingerOnTextScreen();
    Follow();
}

bool WatchedBackend::Watching() const { return watch_ && watch_->Step() == WatchStep::Play; }

// A game stopped for the watch stops between two of its steps, as a window
// closed stops it.
void WatchedBackend::Follow() {
    const std::uint64_t time = DelayTotal();
    if (shownTime_ != time / kHundredth) {
        shownTime_ = time / kHundredth;
        lines_.time(time);
    }
    if (!watch_) return;
    const std::size_t moment = KeysRead().size();
    if (reached_ != moment && watch_->Step() == WatchStep::Play) {
        reached_ = moment;
        watch_->Reached(moment);
        lines_.reached(moment, time);
    }
    if (watch_->Step() == WatchStep::Show || watch_->Step() == WatchStep::TakeOver) throw RunStop{false};
}
