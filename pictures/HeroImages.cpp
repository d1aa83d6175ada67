#include "pictures/HeroImages.h"

#include <initializer_list>

#include "screen/Services.h"

namespace {

// Every pose is drawn around (50, 50) and the same 11 × 26 rectangle captured, so
// (50, 50) becomes image pixel (5, 5), which stamps onto (heroX, heroY).
constexpr float kLeft = 45, kTop = 45, kRight = 55, kBottom = 70;

constexpr int kFigure = 1;
constexpr int kSmoke = 7;
constexpr int kCigarette = kTextColourAsked;  // the text colour, light cyan by now
constexpr float kHeadRadius = 5;

// One drawing step of a pose, drawn in order: later steps overwrite earlier ones
// (the cigarette takes over a pixel of the head's outline).
struct Stroke {
    enum Kind { Circle, Pixel, Line } kind;
    float x1, y1, x2, y2;  // a circle's centre is (x1, y1); a pixel's point too
    int colour;
};

constexpr Stroke Head(float x, float y) { return {Stroke::Circle, x, y, 0, 0, kFigure}; }
constexpr Stroke Dot(float x, float y, int colour) { return {Stroke::Pixel, x, y, 0, 0, colour}; }
constexpr Stroke Line(float x1, float y1, float x2, float y2, int colour) {
    return {Stroke::Line, x1, y1, x2, y2, colour};
}

using Pose = std::initializer_list<Stroke>;

// clang-format off
// Mid-stride facing left: front thigh level, shin straight down, arms straight out.
constexpr Pose kStrideLeft = {
    Head(50, 50), Dot(48, 49, kFigure), Dot(50, 49, kFigure),
    Line(50, 55, 50, 65, kFigure), Line(50, 65, 45, 65, kFigure), Line(45, 65, 45, 70, kFigure),
    Line(50, 65, 55, 70, kFigure), Line(50, 55, 55, 55, kFigure), Line(50, 55, 45, 55, kFigure),
    Line(45, 54, 47, 52, kCigarette),
    Dot(43, 53, kSmoke), Dot(42, 52, kSmoke), Dot(43, 51, kSmoke), Dot(42, 50, kSmoke),
};
// clang-format on

// clang-format off
constexpr Pose kStrideRight = {
    Head(50, 50), Dot(52, 49, kFigure), Dot(50, 49, kFigure),
    Line(50, 55, 50, 65, kFigure), Line(50, 65, 55, 65, kFigure), Line(55, 65, 55, 70, kFigure),
    Line(50, 65, 45, 70, kFigure), Line(50, 55, 55, 55, kFigure), Line(50, 55, 45, 55, kFigure),
    Line(55, 54, 53, 52, kCigarette),
    Dot(57, 53, kSmoke), Dot(58, 52, kSmoke), Dot(57, 51, kSmoke), Dot(58, 50, kSmoke),
};
// clang-format on

// clang-format off
// Upside down: head at the bottom, legs running off the top of the rectangle.
constexpr Pose kTumble = {
    Head(50, 65), Dot(48, 67, kFigure), Dot(50, 67, kFigure),
    Line(50, 60, 50, 50, kFigure), Line(50, 50, 45, 50, kFigure), Line(45, 50, 45, 40, kFigure),
    Line(50, 50, 55, 40, kFigure), Line(50, 60, 45, 60, kFigure), Line(50, 60, 55, 60, kFigure),
};
// clang-format on

// clang-format off
constexpr Pose kStandLeft = {
    Head(50, 50), Dot(48, 49, kFigure), Dot(50, 49, kFigure),
    Line(50, 55, 50, 65, kFigure), Line(50, 65, 55, 70, kFigure), Line(50, 65, 45, 70, kFigure),
    Line(50, 55, 55, 60, kFigure), Line(50, 55, 45, 60, kFigure),
    Line(45, 54, 47, 52, kCigarette),
    Dot(43, 53, kSmoke), Dot(42, 52, kSmoke), Dot(43, 51, kSmoke), Dot(42, 50, kSmoke),
};
// clang-format on

// clang-format off
constexpr Pose kStandRight = {
    Head(50, 50), Dot(52, 49, kFigure), Dot(50, 49, kFigure),
    Line(50, 55, 50, 65, kFigure), Line(50, 65, 55, 70, kFigure), Line(50, 65, 45, 70, kFigure),
    Line(50, 55, 55, 60, kFigure), Line(50, 55, 45, 60, kFigure),
    Line(55, 54, 53, 52, kCigarette),
    Dot(57, 53, kSmoke), Dot(58, 52, kSmoke), Dot(57, 51, kSmoke), Dot(58, 50, kSmoke),
};
// clang-format on

// clang-format off
// Facing the viewer, forearms raised; the capture keeps only the level upper arms.
constexpr Pose kBlast = {
    Head(50, 50), Dot(51, 49, kFigure), Dot(49, 49, kFigure),
    Line(50, 55, 50, 65, kFigure), Line(50, 65, 55, 70, kFigure), Line(50, 65, 45, 70, kFigure),
    Line(50, 55, 55, 55, kFigure), Line(55, 55, 60, 50, kFigure),
    Line(50, 55, 45, 55, kFigure), Line(45, 55, 40, 50, kFigure),
    Line(55, 54, 53, 52, kCigarette),
};
// clang-format on

void DrawPose(const Pose& pose) {
    for (const Stroke& s : pose) {
        switch (s.kind) {
            case Stroke::Circle: DrawCircle(s.x1, s.y1, kHeadRadius, s.colour); break;
            case Stroke::Pixel: SetPixel(s.x1, s.y1, s.colour); break;
            case Stroke::Line: DrawLine(s.x1, s.y1, s.x2, s.y2, s.colour); break;
        }
    }
}

void CaptureHero(ImageArray& image) {
    Capture(kLeft, kTop, kRight, kBottom, image);
    ClearScreen();
}

}  // namespace

void BuildImages(ImageArray& strideLeftImg, ImageArray& strideRightImg, ImageArray& blankImg, ImageArray& tumbleImg,
                 ImageArray& standLeftImg, ImageArray& standRightImg, ImageArray& blastImg) {
    // The first pose goes onto the briefing screen uncleared: the briefing's two
    // text rows end well above the rectangle.
    DrawPose(kStrideLeft);
    CaptureHero(strideLeftImg);
    DrawPose(kStrideRight);
    CaptureHero(strideRightImg);
    CaptureHero(blankImg);
    DrawPose(kTumble);
    CaptureHero(tumbleImg);
    DrawPose(kStandLeft);
    CaptureHero(standLeftImg);
    DrawPose(kStandRight);
    CaptureHero(standRightImg);
    DrawPose(kBlast);
    CaptureHero(blastImg);
}

void StampHero(float x, float y, const ImageArray& image, StampAction action) {
    constexpr float kCornerOffset = -5;
    Stamp(x + kCornerOffset, y + kCornerOffset, image, action);
}
