#include "runs/PageWatch.h"

#include <algorithm>
#include <utility>

#include "messages/Messages.h"
#include "runs/KeyScript.h"
#include "screen/Platform.h"

namespace {

constexpr const char* kFromStart = "; the run is watched from its start.";

// The game's time in the hundredths the page shows of it.
constexpr std::uint64_t kHundredth = 10000;

}  // namespace

std::optional<std::size_t> ReadLinkAt(const std::optional<std::string>& at, std::size_t keys, const PageLine& say) {
    if (!at) return std::nullopt;
    const Result<std::size_t> read = ParseKeyCount("The link's at", *at);
    if (!read) {
        say(read.error() + kFromStart);
        return std::nullopt;
    }
    if (*read > keys) {
        say("The link's at " + std::to_string(*read) + " is more than the run's " + Counted(keys) + " keys" +
            kFromStart);
        return std::nullopt;
    }
    return *read;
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

WatchedBackend::WatchedBackend(Backend& live, PageWatch* watch, WatchLines lines)
    : live_(live), watch_(watch), lines_(std::move(lines)) {}

void WatchedBackend::PumpEvents(KeyBuffer& keys) {
    Follow();
    live_.PumpEvents(keys);
    Follow();
}

void WatchedBackend::Pause(double iterations) {
    live_.Pause(iterations);
    Follow();
}

void WatchedBackend::AwaitInput(KeyBuffer& keys) {
    Follow();
    live_.AwaitInput(keys);
    Follow();
}

void WatchedBackend::LingerOnTextScreen() {
    Follow();
    live_.LingerOnTextScreen();
    Follow();
}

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
