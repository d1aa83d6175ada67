#include "backends/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

#include "backends/web/Page.h"
#include "backends/web/WebKeys.h"
#include "window/WindowKeys.h"

namespace {

// The browser holds back a timer set from a timer's callback to about 4 ms, so
// pauses shorter than this are owed, not slept, until enough has been owed.
constexpr double kShortestSleepMs = 8;
// Behind by more than this (the game stalled, or the page did, say in a hidden
// tab), the game carries on from now rather than racing to catch up.
constexpr double kMaxLagMs = 100;
constexpr double kMicrosecondsPerMs = 1000;
// A replay shows a text screen this long at speed 1 before its typed-ahead key,
// as the window does, so that it can be read.
constexpr double kTextScreenLingerMs = 1500;
// How often the hold looks for a key from the keyboard.
constexpr double kLingerSliceMs = 50;

// The backend that the page's key events go to; none between runs.
WebBackend* receiver = nullptr;

}  // namespace

WebBackend::WebBackend(const Screen& screen, double speed, std::function<void(bool)> waiting)
    : screen_(screen), speed_(speed), waiting_(std::move(waiting)) {
    receiver = this;
}

WebBackend::~WebBackend() { receiver = nullptr; }

void WebBackend::PumpEvents(KeyBuffer& keys) { MoveKeys(keys); }

void WebBackend::Pause(double iterations) {
    const double now = emscripten_get_now();
    if (!deadline_ || now - *deadline_ > kMaxLagMs) deadline_ = now;
    *deadline_ += iterations / speed_ / kMicrosecondsPerMs;
    const double owed = *deadline_ - now;
    if (owed < kShortestSleepMs) return;
    // Only while the game sleeps can the page draw; it draws at its next frame.
    ShowScreen();
    emscripten_sleep(static_cast<unsigned>(owed));
}

void WebBackend::AwaitInput(KeyBuffer& keys) {
    ShowScreen();
    // Time spent waiting for the player is not the game running late.
    deadline_.reset();
    if (arrived_.empty()) AwaitKeys();
    MoveKeys(keys);
}

// The page's key handler brings the keys (through WebKeyDown) while the game
// sleeps here. Events that bring none (a Shift, say) end the sleep too.
void WebBackend::AwaitKeys() {
    waiting_(true);
    do {
        PageAwaitKey();
    } while (arrived_.empty());
    waiting_(false);
}

// A key from the keyboard ends the hold, as in the window: the player is never
// kept waiting.
void WebBackend::LingerOnTextScreen() {
    ShowScreen();
    const double until = emscripten_get_now() + kTextScreenLingerMs / speed_;
    for (double left = until - emscripten_get_now(); left > 0 && arrived_.empty();
         left = until - emscripten_get_now()) {
        emscripten_sleep(static_cast<unsigned>(std::min(left, kLingerSliceMs)) + 1);
    }
    // Time spent showing the screen is not the game running late.
    deadline_.reset();
}

// Only what changed since the last frame asked for goes into the canvas.
void WebBackend::ShowScreen() {
    if (requestedVersion_ == screen_.Version()) return;
    const ScreenArea changed = requestedVersion_ ? screen_.ChangedSince(*requestedVersion_)
                                                 : ScreenArea{0, 0, Screen::kWidth, Screen::kHeight};
    if (!changed.Empty()) PageRequestFrame(screen_.Pixels().data(), changed);
    requestedVersion_ = screen_.Version();
}

// The keyboard buffer drops the keys it cannot hold as they move into it.
void WebBackend::Take(const std::vector<KeyText>& keys) { arrived_.insert(arrived_.end(), keys.begin(), keys.end()); }

void WebBackend::MoveKeys(KeyBuffer& keys) {
    for (const KeyText& key : arrived_) keys.Push(key);
    arrived_.clear();
}

// Called by the page's key handler, which wakes the game afterwards.
extern "C" EMSCRIPTEN_KEEPALIVE void WebKeyDown(const char* code, const char* key, int ctrl, int alt, int altGraph,
                                                int meta, int repeat) {
    PageKeyDown press{code, key, ctrl != 0, alt != 0, altGraph != 0, meta != 0, repeat != 0};
    const WindowInput input = MapWindowEvents(ToWindowEvents(press));
    if (input.toggleFullScreen) PageToggleFullScreen();
    if (receiver) receiver->Take(input.keys);
}
