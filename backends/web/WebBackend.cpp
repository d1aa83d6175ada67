#include "backends/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "backends/web/Page.h"
#include "backends/web/WebKeys.h"
#include "window/GamepadKeys.h"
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

// The page's own keys, for every run.
KeyMap pageKeys;

bool pageHeld = false;  // the page's menu is open, for every run

// Each gamepad's stick, across and down, by the browser's number for the pad.
std::map<int, std::pair<int, int>> stickLeans;

void Deliver(const WindowInput& input) {
    if (input.toggleFullScreen) PageToggleFullScreen();
    if (receiver) receiver->Take(input);
}

}  // namespace

WebBackend::WebBackend(const Screen& screen, double speed, std::function<void(bool)> waiting, WindowCallbacks callbacks)
    : screen_(screen),
      waiting_(std::move(waiting)),
      callbacks_(std::move(callbacks)),
      pacer_(Now, std::bind_front(&WebBackend::Sleep, this), speed, kShortestSleep),
      controls_(pacer_, callbacks_, title_) {
    receiver = this;
    screen_.TrackChanges();  // only what changed since the canvas was last drawn goes into it
    Hold(pageHeld);
    ShowControls();
}

WebBackend::~WebBackend() { receiver = nullptr; }

void WebBackend::PumpEvents(KeyBuffer& keys) {
    TakeRunnerKeys();
    MoveKeys(keys);
}

void WebBackend::Pause(double iterations) { pacer_.Pause(iterations); }

// Whole milliseconds, at least one, so that a hold's last fraction does not spin.
void WebBackend::Sleep(Pacer::Time wake) {
    // Only while the game sleeps does the browser show the canvas.
    ShowScreen();
    const auto left = std::chrono::duration_cast<milliseconds>(wake - Now());
    emscripten_sleep(static_cast<unsigned>(std::clamp(left, milliseconds(1), kLongestSleep).count()));
    TakeRunnerKeys();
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
    } while (TakeRunnerKeys() && arrived_.empty());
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
void WebBackend::Take(const WindowInput& input) {
    arrived_.insert(arrived_.end(), input.keys.begin(), input.keys.end());
    runnerKeys_.insert(runnerKeys_.end(), input.runnerKeys.begin(), input.runnerKeys.end());
}

void WebBackend::AskSpeed(double speed) {
    controls_.AskSpeed(speed, Now());
    ShowControls();
}

void WebBackend::Hold(bool held) {
    if (held == heldPaused_ || (held && pacer_.Paused())) return;
    heldPaused_ = held;
    pacer_.SetPaused(held);
}

// Only while the game runs here may a take back start it again.
bool WebBackend::TakeRunnerKeys() {
    if (runnerKeys_.empty()) return true;
    const std::vector<RunnerKey> keys = std::move(runnerKeys_);
    runnerKeys_.clear();
    // A step leaves the title as it was, so only the notice tells of it.
    if (pacer_.Paused() && std::find(keys.begin(), keys.end(), RunnerKey::Step) != keys.end()) {
        PageNotice("stepped to the next pause");
    }
    const bool leaving = controls_.Take(keys, Now(), [this] {
        arrived_.clear();
        requestedVersion_.reset();
    });
    ShowControls();
    return !leaving;
}

void WebBackend::ShowControls() {
    const Pacer::Time now = Now();
    const Pacer::Time noticeEnds = std::max(now, title_.NoticeEnds());
    PageShowControls(pacer_.Paused() && !heldPaused_, pacer_.Speed(), title_.Text(now), title_.Text(noticeEnds),
                     std::chrono::duration_cast<milliseconds>(noticeEnds - now));
}

void WebBackend::MoveKeys(KeyBuffer& keys) {
    for (const KeyText& key : arrived_) keys.Push(key);
    arrived_.clear();
}

void SetPageKeyMap(KeyMap keys) { pageKeys = std::move(keys); }

void HoldPageGame(bool held) {
    pageHeld = held;
    if (receiver) receiver->Hold(held);
}

// Called by the page's key handler, which wakes the game afterwards. True when
// the press was one of the runner's keys, which the browser then leaves alone.
extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyDown(const char* code, const char* key, int ctrl, int alt, int altGraph,
                                               int meta, int repeat, int onScreen) {
    PageKeyDown press{code, key, ctrl != 0, alt != 0, altGraph != 0, meta != 0, repeat != 0, onScreen != 0};
    const WindowInput input = MapWindowEvents(ToWindowEvents(press), pageKeys);
    Deliver(input);
    return input.runnerKeys.empty() ? 0 : 1;
}

// Called when the page's speed control changes; between games the next game
// reads the control itself.
extern "C" EMSCRIPTEN_KEEPALIVE void WebSetSpeed(double speed) {
    if (receiver) receiver->AskSpeed(speed);
}

// The page polls its gamepads and calls these, then wakes the game: a button as
// it goes down, and a pad's left stick, -1 to 1 across and down, at each poll.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPadButton(int index) {
    if (const auto event = PadButtonDown(index)) Deliver(MapWindowEvents({*event}));
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebPadStick(int pad, double across, double down) {
    auto& [leanX, leanY] = stickLeans[pad];
    std::vector<WindowEvent> events;
    const int beforeX = std::exchange(leanX, StickLean(leanX, across));
    if (const auto arrow = LeanEvent(beforeX, leanX, WindowKey::Left, WindowKey::Right)) events.push_back(*arrow);
    const int beforeY = std::exchange(leanY, StickLean(leanY, down));
    if (const auto arrow = LeanEvent(beforeY, leanY, WindowKey::Up, WindowKey::Down)) events.push_back(*arrow);
    Deliver(MapWindowEvents(events));
}
