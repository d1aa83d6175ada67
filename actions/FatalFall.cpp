#include "actions/FatalFall.h"

#include "screen/Services.h"

namespace {

constexpr float kHeadDy = 10;  // the head's centre below (heroX, heroY)
constexpr float kHeadRadius = 10;
constexpr int kBlue = 1, kRed = 4, kBlack = 0;
constexpr float kPause = 220000;

struct Segment {
    float x1, y1, x2, y2;  // offsets from the head's centre
};

// Upside down: the eyes below the centre, the mouth above it.
constexpr Segment kFace[] = {
    {-6, 0, -2, 2}, {-6, 2, -2, 0}, {6, 0, 2, 2}, {6, 2, 2, 0}, {-3, -4, 3, -4},
};
// Trunk, bent leg, straight leg, arms.
constexpr Segment kBody[] = {
    {0, -10, 0, -30},  {0, -30, -10, -30}, {-10, -30, -10, -40},
    {0, -30, 10, -40}, {0, -10, 10, -10},  {0, -10, -10, -10},
};
constexpr Segment kStreaks[] = {
    {0, 0, -8, 13}, {0, 0, -5, 17}, {0, 0, -15, -25}, {0, 0, 4, 11}, {0, 0, 10, 20}, {0, 0, 18, -28},
};

template <std::size_t N>
void DrawSegments(const Segment (&segments)[N], float cx, float cy, int colour) {
    for (const Segment& s : segments) DrawLine(cx + s.x1, cy + s.y1, cx + s.x2, cy + s.y2, colour);
}

}  // namespace

void FatalFall(const float& heroX, const float& heroY) {
    const float cx = heroX, cy = heroY + kHeadDy;
    DrawCircle(cx, cy, kHeadRadius, kBlue);
    DrawSegments(kFace, cx, cy, kTextColourAsked);
    DrawSegments(kBody, cx, cy, kBlue);
    Delay(kPause);
    DrawCircle(cx, cy, kHeadRadius, kBlack);
    DrawSegments(kFace, cx, cy, kBlack);
    DrawSegments(kBody, cx, cy, kBlack);
    DrawCircle(cx, cy, kHeadRadius, kBlue);
    DrawSegments(kStreaks, cx, cy, kRed);
    DrawSegments(kFace, cx, cy, kRed);  // over the start of the streaks
    DrawSegments(kBody, cx, cy, kBlue);
}
