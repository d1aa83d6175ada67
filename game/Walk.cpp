#include "game/Walk.h"

#include "actions/FatalFall.h"
#include "actions/Probe.h"
#include "game/GameState.h"
#include "pictures/HeroImages.h"
#include "screen/Services.h"

namespace {

constexpr float kWalkSteps = 5;
constexpr float kWalkStep = 1;
constexpr float kWalkPause = 40000;
constexpr float kFallPause = 1000;
constexpr float kFatalFallCount = 170;  // also where the tumbling pose begins

// The walls are probed in the column just beside the figure. The right walk's
// probe starts one row higher than the left walk's, so a pixel just above the
// figure's top stops a right walk but not a left one.
constexpr float kLeftProbeColumn = -6, kLeftProbeTop = -5;
constexpr float kRightProbeColumn = 6, kRightProbeTop = -6;
constexpr float kProbeBottom = 20;  // the feet

// The ground is the row just below the feet, one column beyond the figure each side.
constexpr float kGroundRow = 21;
constexpr float kGroundLeft = -6, kGroundRight = 6;

void Erase() { StampHero(heroX, heroY, blankImg, StampAction::And); }
void Draw(const ImageArray& pose) { StampHero(heroX, heroY, pose, StampAction::Xor); }

bool WallBeside(float columnOffset, float topOffset) {
    return SolidInColumn(heroX + columnOffset, heroY + topOffset, heroY + kProbeBottom);
}

WalkResult Walk(float columnOffset, float topOffset, float step, const ImageArray& stridePose,
                const ImageArray& standPose, float newFacing) {
    if (WallBeside(columnOffset, topOffset)) return WalkResult::Refused;
    // The probe looks only once: anything one to four columns further on ends up
    // inside the figure, and the next erase there cuts it away.
    for (float n = 1; n <= kWalkSteps; n += 1) {
        Erase();
        heroX = heroX + step;
        Draw(stridePose);
        Delay(kWalkPause);
    }
    Erase();
    Draw(standPose);
    facing = newFacing;
    return WalkResult::Walked;
}

// Off the screen counts as ground, so a probe column off either side always finds it.
bool GroundBelow() { return SolidInRow(heroY + kGroundRow, heroX + kGroundLeft, heroX + kGroundRight); }

}  // namespace

WalkResult WalkLeft() { return Walk(kLeftProbeColumn, kLeftProbeTop, -kWalkStep, strideLeftImg, standLeftImg, 1); }

WalkResult WalkRight() { return Walk(kRightProbeColumn, kRightProbeTop, kWalkStep, strideRightImg, standRightImg, 2); }

void ApplyGravity() {
    if (GroundBelow()) return;
    // fallCount is n + 1 after n one-pixel steps: the 169th step tumbles, and a
    // drop of 169 pixels is fatal while one of 168 is survived.
    float fallCount = 1;
    float landed = 0;
    do {
        fallCount = fallCount + 1;
        Erase();
        heroY = heroY + 1;
        if (fallCount >= kFatalFallCount)
            Draw(tumbleImg);
        else
            Draw(facing == 1 ? standLeftImg : standRightImg);  // never walked: falls facing right
        Delay(kFallPause);
        if (GroundBelow()) landed = 1;
    } while (landed != 1);
    if (fallCount < kFatalFallCount) return;
    Erase();
    FatalFall(heroX, heroY);
    WaitKey();
    EndProgram();
}
