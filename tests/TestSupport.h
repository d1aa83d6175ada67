#pragma once
// Shared pieces of the tests: a fresh game on a prepared screen, and runs of the
// real program headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The result of one headless run of the real program.
struct HeadlessRun {
    int status = -1;
    std::string state;  // the --state JSON
    std::string stderrText;
};

// Runs zoklad --headless with the given extra arguments and --state into a
// temporary folder.
HeadlessRun RunHeadless(const std::vector<std::string>& args);

// Pulls one value out of the state JSON, as its text ("70", "true", ...).
std::string StateValue(const std::string& json, const std::string& name);
// The 30 text rows of the state JSON.
std::vector<std::string> StateText(const std::string& json);

std::string ReadFile(const std::string& path);
