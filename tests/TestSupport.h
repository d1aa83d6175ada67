#pragma once
// Shared pieces of the tests: a fresh game on a prepared screen, a backend that
// watches the run, and runs of the real program headless.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameState.h"
#include "pictures/HeroImages.h"
#include "screen/Platform.h"
#include "screen/Services.h"

// A fresh run with the hero's images built (text colour 11, as after the title
// page) on an empty screen. Tests draw their own scenery.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        ResetGameState();
        SetScreenMode();
        SetTextColour(11);
        BuildImages(strideLeftImg, strideRightImg, blankImg, tumbleImg, standLeftImg, standRightImg, blastImg);
    }
    static Screen& screen() { return ActiveScreen(); }
    // A solid rectangle of colour 8, corners included.
    static void Block(float left, float top, float right, float bottom, int colour = 8) {
        for (float y = top; y <= bottom; y += 1) DrawLine(left, y, right, y, colour);
    }
    // True when the screen's rectangle shows `image` exactly, corner at (x, y).
    static bool Shows(const ImageArray& image, float x, float y);
    // Counts the pixels of one colour in a rectangle (corners included).
    static int CountColour(int colour, int left = 0, int top = 0, int right = 639, int bottom = 479);
};

// Byte for byte: the capture's bytes in a float array may spell NaNs, which
// compare unequal to themselves as floats.
bool SameImage(const ImageArray& a, const ImageArray& b);

// A backend for tests that watch the game: it keeps the count of every Pause,
// calls back at each Pause and at each wait for a key with the screen as it stands
// then, and types live keys. Like the headless backend it never sleeps, and it
// stops the run when the game waits for a key and none is coming.
class ObservingBackend final : public Backend {
public:
    // At every Pause, before it counts as done; the screen is ActiveScreen().
    std::function<void(double iterations)> onPause;
    // At every wait for a key, before live keys arrive; it may Type the answer.
    std::function<void()> onAwait;
    // When a text screen would be held up for a replay to be watched.
    std::function<void()> onLinger;

    // Keys that arrive together at the next PumpEvents or AwaitInput. As from the
    // keyboard, those that find the buffer full are dropped.
    void Type(const std::vector<KeyText>& keys);

    const std::vector<double>& Pauses() const { return pauses_; }
    int Awaits() const { return awaits_; }

    void PumpEvents(KeyBuffer& keys) override;
    void Pause(double iterations) override;
    void AwaitInput(KeyBuffer& keys) override;
    void LingerOnTextScreen() override {
        if (onLinger) onLinger();
    }

private:
    std::vector<KeyText> arriving_;
    std::vector<double> pauses_;
    int awaits_ = 0;
};

// The game runs on `backend` while the guard lives and headless again after,
// however the scope is left. Declare the backend first, so it outlives the guard.
class UsingBackend {
public:
    explicit UsingBackend(Backend& backend) { UseBackend(&backend); }
    ~UsingBackend() { UseBackend(nullptr); }
    UsingBackend(const UsingBackend&) = delete;
    UsingBackend& operator=(const UsingBackend&) = delete;
};

// The result of one run of the real program.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs zoklad with exactly these arguments, its input /dev/null.
ProgramRun RunZoklad(const std::vector<std::string>& args);

// The result of one headless run of the real program.
struct HeadlessRun {
    int status = -1;
    std::string stateFile;  // the --state file as written; empty when there is none
    nlohmann::json state;   // the file parsed; null when there is none or it is not JSON
    std::string stderrText;
};

// Runs zoklad --headless with the given extra arguments and --state into a
// temporary folder. A state file that is not JSON fails the test.
HeadlessRun RunHeadless(const std::vector<std::string>& args);

std::string ReadFile(const std::string& path);

namespace nlohmann {
// Failed checks print the JSON as text. Left to itself GoogleTest would print a
// json as a container of json values, without end.
inline void PrintTo(const json& value, std::ostream* os) { *os << value.dump(); }
}  // namespace nlohmann
