#include "runs/GifRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <utility>

#include "window/Pacer.h"

namespace {

constexpr double kMicrosecondsPerDelay = 10000;  // GIF's delays count hundredths of a second
// Browsers show a frame of a shorter delay for 100 ms.
constexpr long kShortestDelay = 2;
// As long as a window holds a text screen, at speed 1.
constexpr double kHeldScreenMicroseconds = std::chrono::duration<double, std::micro>(Pacer::kTextScreenHold).count();

long Delays(double microseconds) { return std::lround(microseconds / kMicrosecondsPerDelay); }

}  // namespace

GifRecorder::GifRecorder(Backend& inner, const Screen& screen, double speed)
    : inner_(inner), screen_(screen), speed_(speed) {}

void GifRecorder::Pause(double iterations) {
    Film();
    clock_ += iterations / speed_;
    inner_.Pause(iterations);
}

void GifRecorder::LingerOnTextScreen() {
    Hold(kHeldScreenMicroseconds);
    inner_.LingerOnTextScreen();
}

void GifRecorder::Hold(double microseconds) {
    Film();
    clock_ += microseconds / speed_;
}

// The screen as it is now shows from the clock's time on.
void GifRecorder::Film() {
    // Most pauses follow a change, but some follow none, and a change may leave
    // the pixels as they were.
    if (filming_ && screen_.Version() == filmedVersion_) return;
    filmedVersion_ = screen_.Version();
    const auto& now = screen_.Pixels();
    if (filming_ && std::equal(now.begin(), now.end(), filmed_.begin())) return;
    const long at = Delays(clock_);
    if (!filming_) {
        filmedSince_ = at;
    } else if (at - filmedSince_ >= kShortestDelay) {
        Emit(at);
    }
    // Otherwise the change came too soon after the frame began, and replaces what
    // that frame shows.
    filmed_.assign(now.begin(), now.end());
    filming_ = true;
}

// Ends the frame being filmed, shown until `until`.
void GifRecorder::Emit(long until) {
    const long delay = until - filmedSince_;
    filmedSince_ = until;
    if (!frames_.empty() && filmed_ == shown_) {
        frames_.back().delay += delay;
        return;
    }
    const bool first = frames_.empty();
    // The rows that changed, found a row at a time, then the columns within them.
    constexpr auto kRow = static_cast<std::size_t>(Screen::kWidth);
    const auto rowChanged = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * kRow;
        return first || !std::equal(filmed_.begin() + static_cast<std::ptrdiff_t>(at),
                                    filmed_.begin() + static_cast<std::ptrdiff_t>(at + kRow),
                                    shown_.begin() + static_cast<std::ptrdiff_t>(at));
    };
    int top = 0, bottom = Screen::kHeight - 1;
    while (!rowChanged(top)) ++top;
    while (!rowChanged(bottom)) --bottom;
    int left = Screen::kWidth, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kRow;
        const auto changed = [&](int x) {
            return first || filmed_[row + static_cast<std::size_t>(x)] != shown_[row + static_cast<std::size_t>(x)];
        };
        for (int x = 0; x < left; ++x) {
            if (changed(x)) {
                left = x;
                break;
            }
        }
        for (int x = Screen::kWidth - 1; x > right; --x) {
            if (changed(x)) {
                right = x;
                break;
            }
        }
    }
    GifFrame frame{left, top, right - left + 1, bottom - top + 1, {}, delay};
    frame.pixels.reserve(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * Screen::kWidth + x;
            const bool kept = !first && filmed_[i] == shown_[i];
            frame.pixels.push_back(static_cast<std::uint8_t>(filmed_[i] | (kept ? kGifKept : 0)));
        }
    }
    frames_.push_back(std::move(frame));
    shown_ = filmed_;
}

std::vector<GifFrame> GifRecorder::Finish() {
    Film();
    const long end = Delays(clock_ + kHeldScreenMicroseconds / speed_);
    Emit(std::max(end, filmedSince_ + kShortestDelay));
    return std::move(frames_);
}
