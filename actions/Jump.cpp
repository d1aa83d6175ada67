#include "actions/Jump.h"

#include "actions/Probe.h"
#include "pictures/HeroImages.h"
#include "screen/Services.h"

namespace {

constexpr float kSteps = 50;
constexpr float kStepPause = 3000;

// Per step, added one float at a time: 50 steps of 0.8 do not sum to exactly 40.
constexpr float kLongDx = 0.8f, kLongDy = -1.2f;
constexpr float kShortDx = 0.4f, kShortDy = -0.6f;

// The side test reads 21 rows from the figure's top down; the lowest five rows
// (the legs) are never tested, so a ledge at foot height does not stop a jump.
constexpr float kSideTop = -5, kSideBottom = 15;
constexpr float kLeftSideColumn = -6;
// The right edge the figure will have after the coming move.
constexpr float kRightSideColumnLong = 5.8f, kRightSideColumnShort = 5.4f;
constexpr float kRightBlockedShift = -1;

// The row limit comes from heroY as the test starts.
bool SideBlocked(float column, float heroY) { return SolidInColumn(column, heroY + kSideTop, heroY + kSideBottom); }

// A long jump that moves after the box died is the escape.
void EscapedRule(float& escaped, const float& boxKilled) {
    if (escaped == 0 && boxKilled == 1) escaped = 1;
}

void Move(float& heroX, float& heroY, const float& stance, float& escaped, const float& boxKilled, float dxSign) {
    if (stance == 1) {
        heroX = heroX + dxSign * kLongDx;
        heroY = heroY + kLongDy;
        EscapedRule(escaped, boxKilled);
    } else if (stance == 0) {
        heroX = heroX + dxSign * kShortDx;
        heroY = heroY + kShortDy;
    }
}

void Land(float heroX, float heroY, const ImageArray& eraseImg, const ImageArray& standImg) {
    StampHero(heroX, heroY, eraseImg, StampAction::And);
    StampHero(heroX, heroY, standImg, StampAction::Xor);
}

}  // namespace

void JumpLeft(float& heroX, float& heroY, const float& stance, float& escaped, const float& boxKilled,
              const ImageArray& stepImg, const ImageArray& eraseImg, const ImageArray& standImg) {
    for (float step = 1; step <= kSteps; step += 1) {
        StampHero(heroX, heroY, eraseImg, StampAction::And);
        Move(heroX, heroY, stance, escaped, boxKilled, -1);
        StampHero(heroX, heroY, stepImg, StampAction::Xor);
        Delay(kStepPause);
        // Tested last, at the new place: a blocked step stays drawn mid-stride.
        if (SideBlocked(heroX + kLeftSideColumn, heroY)) return;
    }
    Land(heroX, heroY, eraseImg, standImg);
}

void JumpRight(float& heroX, float& heroY, const float& stance, float& escaped, const float& boxKilled,
               const ImageArray& stepImg, const ImageArray& eraseImg, const ImageArray& standImg) {
    for (float step = 1; step <= kSteps; step += 1) {
        StampHero(heroX, heroY, eraseImg, StampAction::And);
        // Tested before the move, at the old height. A blocked hero steps back one
        // pixel and stands there, drawn beside the rectangle just cleared.
        const float column = heroX + (stance == 1 ? kRightSideColumnLong : kRightSideColumnShort);
        if (SideBlocked(column, heroY)) {
            heroX = heroX + kRightBlockedShift;
            StampHero(heroX, heroY, standImg, StampAction::Xor);
            return;
        }
        Move(heroX, heroY, stance, escaped, boxKilled, 1);
        StampHero(heroX, heroY, stepImg, StampAction::Xor);
        Delay(kStepPause);
    }
    Land(heroX, heroY, eraseImg, standImg);
}
