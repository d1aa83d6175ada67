#include "actions/Blast.h"

#include "pictures/HeroImages.h"
#include "screen/Services.h"

namespace {

constexpr float kFirstRadius = 30;  // clear of the figure and of the ground under it
constexpr float kCentreDy = -5;     // the middle of the figure's top row
constexpr float kRingAspect = 0.99f;
constexpr int kRed = 4, kLightBlue = 9, kBlack = 0;

struct Pass {
    float lastRadius;
    int colour;
    bool squashed;  // drawn with kRingAspect
    float pause;
};

// Each black pass draws exactly the rings of the coloured one before it, so no
// coloured pixel survives the blast.
constexpr Pass kSmallBlast[] = {
    {50, kRed, false, 8000},
    {50, kBlack, false, 8000},
};
constexpr Pass kLargeBlast[] = {
    {70, kRed, false, 6000},
    {70, kBlack, false, 6000},
    {90, kLightBlue, true, 6000},
    {90, kBlack, true, 6000},
};

void Rings(const Pass& pass, float cx, float cy) {
    for (float r = kFirstRadius; r <= pass.lastRadius; r += 1) {
        if (pass.squashed) SetCircleAspect(kRingAspect);
        DrawCircle(cx, cy, r, pass.colour);
        Delay(pass.pause);
    }
}

}  // namespace

void Blast(const float& heroX, const float& heroY, const float& stance, const ImageArray& poseImg,
           const ImageArray& eraseImg) {
    StampHero(heroX, heroY, eraseImg, StampAction::And);
    StampHero(heroX, heroY, poseImg, StampAction::Xor);
    const float cx = heroX, cy = heroY + kCentreDy;
    if (stance == 0) {
        for (const Pass& pass : kSmallBlast) Rings(pass, cx, cy);
    } else if (stance == 1) {
        for (const Pass& pass : kLargeBlast) Rings(pass, cx, cy);
    }
    // The figure stays in the blast pose until a later move redraws it.
}
