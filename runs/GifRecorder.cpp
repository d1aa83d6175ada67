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

constexpr auto kRow = static_cast<std::size_t>(Screen::kWidth);
constexpr std::size_t kScreenPixels = kRow * Screen::kHeight;

long Delays(double microseconds) { return std::lround(microseconds / kMicrosecondsPerDelay); }

}  // namespace

GifRecorder::GifRecorder(Backend& inner, const Screen& screen, double speed, const std::vector<Key>* keysRead,
                         GifSink sink)
    : inner_(inner),
      screen_(screen),
      speed_(speed),
      keysRead_(keysRead),
      strip_(keysRead ? std::optional<GifKeysStrip>(std::in_place) : std::nullopt),
      height_(Screen::kHeight + (keysRead ? GifKeysStrip::kHeight : 0)),
      writer_(Screen::kWidth, height_, std::move(sink)),
      shown_(kRow * static_cast<std::size_t>(height_)),
      filmed_(shown_.size()) {}

void GifRecorder::Pause(double iterations) {
    FilmOrStop();
    clock_ += iterations / speed_;
    inner_.Pause(iterations);
}

void GifRecorder::LingerOnTextScreen() {
    Hold(kHeldScreenMicroseconds);
    inner_.LingerOnTextScreen();
}

void GifRecorder::Hold(double microseconds) {
    FilmOrStop();
    clock_ += microseconds / speed_;
}

// A GIF that cannot be made or written leaves nothing the run could go on for.
void GifRecorder::FilmOrStop() {
    if (Status filmed = Film(); !filmed) {
        failed_ = Failure{filmed.error()};
        throw RunStop{false};
    }
}

// The picture as it is now shows from the clock's time on.
Status GifRecorder::Film() {
    const bool keysRead = strip_ && strip_->Show(*keysRead_);
    // Most pauses follow a change, but some follow none, and a change may leave
    // the pixels as they were.
    if (filming_ && !keysRead && screen_.Version() == filmedVersion_) return Ok();
    filmedVersion_ = screen_.Version();
    const auto& now = screen_.Pixels();
    const auto stripAt = filmed_.begin() + static_cast<std::ptrdiff_t>(kScreenPixels);
    if (filming_ && std::equal(now.begin(), now.end(), filmed_.begin()) &&
        (!strip_ || std::equal(strip_->Pixels().begin(), strip_->Pixels().end(), stripAt))) {
        return Ok();
    }
    const long at = Delays(clock_);
    if (!filming_) {
        filmedSince_ = at;
    } else if (at - filmedSince_ >= kShortestDelay) {
        if (Status emitted = Emit(at); !emitted) return emitted;
    }
    // Otherwise the change came too soon after the frame began, and replaces what
    // that frame shows.
    std::copy(now.begin(), now.end(), filmed_.begin());
    if (strip_) std::copy(strip_->Pixels().begin(), strip_->Pixels().end(), stripAt);
    filming_ = true;
    return Ok();
}

// Ends the frame being filmed, shown until `until`; the frame before it, whose
// delay is now known, is written.
Status GifRecorder::Emit(long until) {
    const long delay = until - filmedSince_;
    filmedSince_ = until;
    if (last_ && filmed_ == shown_) {
        last_->delay += delay;
        return Ok();
    }
    const bool first = !last_;
    // The rows that changed, found a row at a time, then the columns within them.
    const auto rowChanged = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * kRow;
        return first || !std::equal(filmed_.begin() + static_cast<std::ptrdiff_t>(at),
                                    filmed_.begin() + static_cast<std::ptrdiff_t>(at + kRow),
                                    shown_.begin() + static_cast<std::ptrdiff_t>(at));
    };
    int top = 0, bottom = height_ - 1;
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
            const std::size_t i = static_cast<std::size_t>(y) * kRow + static_cast<std::size_t>(x);
            const bool kept = !first && filmed_[i] == shown_[i];
            frame.pixels.push_back(static_cast<std::uint8_t>(filmed_[i] | (kept ? kGifKept : 0)));
        }
    }
    Status written = last_ ? writer_.Put(*last_) : Ok();
    last_ = std::move(frame);
    shown_ = filmed_;
    return written;
}

Status GifRecorder::Finish() {
    if (failed_) return *failed_;
    if (Status filmed = Film(); !filmed) return filmed;
    const long end = Delays(clock_ + kHeldScreenMicroseconds / speed_);
    if (Status emitted = Emit(std::max(end, filmedSince_ + kShortestDelay)); !emitted) return emitted;
    if (Status written = writer_.Put(*last_); !written) return written;
    return writer_.Finish();
}
