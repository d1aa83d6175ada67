#include "backends/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "backends/web/Page.h"
#include "backends/web/WebKeys.h"
#include "window/WindowKeys.h"

namespace {

using std::chrono::milliseconds;

// Each sleep costs the browser a timer and, where the screen changed, a canvas
// frame, far more than the game's own work between them. Pauses shorter than
// this are owed, not slept, until enough has been owed, so that while the game
// animates the page draws about 30 frames a second at most; a walk step's 40 ms
// is still slept, and drawn, one step at a time.
constexpr milliseconds kShortestSleep(1000 / 30);
// A sleep here cannot be cut short by a key, so a text screen's hold looks for
// one this often.
constexpr milliseconds kLongestSleep(50);

Pacer::Time Now() {
    return std::chrono::duration_cast<Pacer::Time>(std::chrono::duration<double, std::milli>(emscripten_get_now()));
}

// The backend that the page's key events go to; none between runs.
WebBackend* receiver = nullptr;

}  // namespace

WebBackend::WebBackend(const Screen& screen, double speed, std::function<void(bool)> waiting)
    : screen_(screen),
      waiting_(std::move(waiting)),
      pacer_(Now, std::bind_front(&WebBackend::Sleep, this), speed, kShortestSleep) {
    receiver = this;
}

WebBackend::~WebBackend() { receiver = nullptr; }

void WebBackend::PumpEvents(KeyBuffer& keys) { MoveKeys(keys); }

void WebBackend::Pause(double iterations) { pacer_.Pause(iterations); }

// Whole milliseconds, at least one, so that a hold's last fraction does not spin.
void WebBackend::Sleep(Pacer::Time wake) {
    // Only while the game sleeps does the browser show the canvas.
    ShowScreen();
    const auto left = std::chrono::duration_cast<milliseconds>(wake - Now());
    emscripten_sleep(static_cast<unsigned>(std::clamp(left, milliseconds(1), kLongestSleep).count()));
}

void WebBackend::AwaitInput(KeyBuffer& keys) {
    ShowScreen();
    // Time spent waiting for the player is not the game running late.
    pacer_.Restart();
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
    pacer_.Hold([this] { return !arrived_.empty(); });
}

// Only what changed since the canvas was last drawn goes into it.
void WebBackend::ShowScreen() {
    if (requestedVersion_ == screen_.Version()) return;
    const ScreenArea changed = requestedVersion_ ? screen_.ChangedSince(*requestedVersion_)
                                                 : ScreenArea{0, 0, Screen::kWidth, Screen::kHeight};
    if (!changed.Empty()) PageDraw(screen_.Pixels().data(), changed);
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
