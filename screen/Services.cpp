/*
 * Keeps the state of the one run in a single object and passes the free drawing functions on to
 * its screen. Keys come from two queues, those typed ahead and those the backend pumps in, and
 * ReadKey merges them; NextKey and WaitKey tell the observer first, then poll ReadKey until it
 * yields a key. EndProgram stops the game by throwing, so the game has to run inside
 * PlayUntilStopped, which turns the exception into an outcome.
 */
#include "screen/Services.h"

#include <cmath>
#include <exception>
#include <utility>

#include "screen/Platform.h"

namespace {

struct Run {
    Screen screen;
    HeadlessBackend headless;
    // Points into this same object, so a copied or moved Run would still refer to the old one's
    // headless backend.
    Backend* backend = &headless;
    std::vector<Key> typedAhead;
    // Keys before this index are spent but stay in the vector, so the index must go back to 0
    // whenever the vector is cleared.
    std::size_t nextTypedAhead = 0;
    KeyBuffer live;
    std::vector<Key> keysRead;
    std::function<void(bool)> keyReadObserver;
    std::uint64_t delayTotal = 0;
};

Run& TheRun() {
    static Run run;
    return run;
}

}  // namespace

Screen& ActiveScreen() { return TheRun().screen; }

// The pointer is borrowed: the backend must outlive its use here. Null goes back to the headless
// one.
void UseBackend(Backend* backend) { TheRun().backend = backend ? backend : &TheRun().headless; }

void TypeAhead(std::vector<Key> keys) {
    Run& run = TheRun();
    if (run.typedAhead.empty()) {
        run.typedAhead = std::move(keys);
    } else {
        // The read index stays valid: with 3 keys all read, adding 2 gives size 5 and index 3, so
        // the first new key is next.
        run.typedAhead.insert(run.typedAhead.end(), keys.begin(), keys.end());
    }
}

const std::vector<Key>& KeysRead() { return TheRun().keysRead; }

void ObserveKeyReads(std::function<void(bool textScreen)> observer) { TheRun().keyReadObserver = std::move(observer); }

std::uint64_t DelayTotal() { return TheRun().delayTotal; }

void ResetPlatform() {
    Run& run = TheRun();
    run.screen.Reset();
    run.backend = &run.headless;
    run.typedAhead.clear();
    run.nextTypedAhead = 0;
    run.live = KeyBuffer();
    run.keysRead.clear();
    run.keyReadObserver = nullptr;
    run.delayTotal = 0;
}

void SetScreenMode() { ActiveScreen().SetScreenMode(); }
void SetTextColour(int colour) { ActiveScreen().SetTextColour(colour); }
void PrintLine(std::string_view text) { ActiveScreen().PrintLine(text); }
void ClearScreen() { ActiveScreen().ClearScreen(); }

void DrawLine(float x1, float y1, float x2, float y2, int colour) { ActiveScreen().DrawLine(x1, y1, x2, y2, colour); }
void SetPixel(float x, float y, int colour) { ActiveScreen().SetPixel(x, y, colour); }
void DrawCircle(float cx, float cy, float radius, int colour) { ActiveScreen().DrawCircle(cx, cy, radius, colour); }
void SetCircleAspect(float aspect) { ActiveScreen().SetCircleAspect(aspect); }
void Fill(float x, float y, int colour) { ActiveScreen().Fill(x, y, colour); }
void Capture(float x1, float y1, float x2, float y2, ImageArray& image) {
    ActiveScreen().Capture(x1, y1, x2, y2, image);
}
void Stamp(float x, float y, const ImageArray& image, StampAction action) { ActiveScreen().Stamp(x, y, image, action); }
int ReadPixel(float x, float y) { return ActiveScreen().ReadPixel(x, y); }

KeyText ReadKey() {
    Run& run = TheRun();
    // Pumped even while typed-ahead keys remain, so live keys queue up behind them.
    run.backend->PumpEvents(run.live);
    KeyText key;
    if (run.nextTypedAhead < run.typedAhead.size()) {
        key = run.typedAhead[run.nextTypedAhead++].Text();
    } else if (!run.live.Empty()) {
        key = run.live.Pop();
    } else {
        // Nothing waiting. The game polls until a key comes, so rather than spin,
        // let the backend sleep until something happens; this read still answers "".
        run.backend->AwaitInput(run.live);
        return {};
    }
    run.keysRead.emplace_back(key);
    return key;
}

namespace {

// Called once for each wait, not for each poll; a direct ReadKey does not reach the observer.
void AboutToReadKey(bool textScreen) {
    const Run& run = TheRun();
    if (run.keyReadObserver) run.keyReadObserver(textScreen);
}

KeyText PollForKey() {
    KeyText key;
    do {
        key = ReadKey();
    } while (key.empty());
    return key;
}

}  // namespace

KeyText NextKey() {
    AboutToReadKey(false);
    return PollForKey();
}

void WaitKey() {
    AboutToReadKey(true);
    Run& run = TheRun();
    if (run.nextTypedAhead < run.typedAhead.size()) {
        // A key from the keyboard already waiting means the player is at the keys:
        // a replay's text screen is then not held for watching.
        run.backend->PumpEvents(run.live);
        // A waiting live key only skips the hold: the poll below still takes the typed-ahead key,
        // and the live one stays queued.
        if (run.live.Empty()) run.backend->LingerOnTextScreen();
    }
    PollForKey();
}

void Delay(float count) {
    // The counted loop runs from 1 to count: no iterations for a count below 1.
    const double iterations = count >= 1.0f ? std::floor(static_cast<double>(count)) : 0.0;
    Run& run = TheRun();
    run.delayTotal += static_cast<std::uint64_t>(iterations);
    run.backend->Pause(iterations);
}

void EndProgram() { throw RunStop{true}; }

RunOutcome PlayUntilStopped(void (*play)()) {
    try {
        play();
    } catch (const RunStop& stop) {
        return {stop.ended, {}};
    } catch (const std::exception& e) {
        // A refused Capture or Stamp, which throws std::length_error, ends the run here with its
        // message.
        return {false, e.what()};
    }
    return {};
}
