#include "game/PlayLoop.h"

#include "actions/Blast.h"
#include "actions/Jump.h"
#include "game/GameState.h"
#include "game/StageLoop.h"
#include "game/Walk.h"
#include "screen/KeyCodes.h"
#include "screen/Services.h"

namespace {

constexpr float kBoxTestX = 166, kBoxTestY = 141;
constexpr int kBoxColour = 10;

// Dispatch codes: the last character of the key's text, so an extended key's scan
// code and the letter with the same code ("P" and the down arrow) act alike.
constexpr int kEsc = keycode::kEsc;
constexpr int kToggleStance = keycode::kDown;  // down arrow, "P"
constexpr int kJump = keycode::kUp;            // up arrow, "H"
constexpr int kWalkLeft = keycode::kLeft;      // left arrow, "K"
constexpr int kWalkRight = keycode::kRight;    // right arrow, "M"
constexpr int kBlast = keycode::kSpace;

int ReadKeyChar() { return static_cast<unsigned char>(NextKey().back()); }

void BoxCheck() {
    if (boxKilled == 0 && ReadPixel(kBoxTestX, kBoxTestY) != kBoxColour) boxKilled = 1;
}

void ToggleStance() {
    if (stance == 0)
        stance = 1;
    else if (stance == 1)
        stance = 0;
}

void JumpFacing() {
    if (facing == 2)
        JumpRight(heroX, heroY, stance, escaped, boxKilled, strideRightImg, blankImg, standRightImg);
    else if (facing == 1)
        JumpLeft(heroX, heroY, stance, escaped, boxKilled, strideLeftImg, blankImg, standLeftImg);
}

}  // namespace

void PlayLoop() {
    for (;;) {
        BoxCheck();
        if (StageWon()) {
            WinSequence();
            return;
        }
        // Page Up, Page Down and every other key carry no command; gravity still acts.
        switch (ReadKeyChar()) {
            case kEsc: EndProgram();
            case kToggleStance: ToggleStance(); break;
            case kJump: JumpFacing(); break;
            case kWalkLeft:
                if (WalkLeft() == WalkResult::Refused) continue;  // no gravity step
                break;
            case kWalkRight:
                if (WalkRight() == WalkResult::Refused) continue;
                break;
            case kBlast: Blast(heroX, heroY, stance, blastImg, blankImg); break;
            default: break;
        }
        ApplyGravity();
    }
}
