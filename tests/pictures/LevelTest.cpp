// The stage's scenery: the collision map the hero walks on.
#include "pictures/Level.h"
#include "tests/TestSupport.h"

namespace {

class LevelTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        DrawLevel();
    }
};

struct Shape {
    int left, top, right, bottom, colour;
};

// The ledges and the box, corners included; nothing else is drawn.
constexpr Shape kShapes[] = {
    {1, 91, 50, 94, 8},      {70, 91, 150, 94, 8},    {50, 151, 175, 154, 8},  {165, 132, 175, 149, 10},
    {180, 121, 200, 124, 8}, {180, 181, 200, 184, 8}, {220, 221, 400, 224, 8}, {1, 421, 500, 424, 8},
};

TEST_F(LevelTest, ExactlyTheLedgesAndTheSolidBox) {
    int drawn = 0;
    for (const Shape& s : kShapes) {
        const int area = (s.right - s.left + 1) * (s.bottom - s.top + 1);
        EXPECT_EQ(CountColour(s.colour, s.left, s.top, s.right, s.bottom), area)
            << "shape at " << s.left << "," << s.top;
        drawn += area;
    }
    EXPECT_EQ(CountColour(0), 640 * 480 - drawn);
}

TEST_F(LevelTest, TheFactsTheGameLeansOn) {
    EXPECT_EQ(ReadPixel(166, 141), 10);                 // the box's test pixel
    EXPECT_EQ(CountColour(0, 0, 0, 0, 479), 480);       // column 0 never drawn
    EXPECT_EQ(CountColour(0, 51, 91, 69, 94), 19 * 4);  // the gap in the top ledge
    EXPECT_EQ(CountColour(0, 0, 150, 639, 150), 640);   // the box does not rest on its ledge
    EXPECT_EQ(CountColour(0, 0, 425, 639, 479), 640 * 55);
    EXPECT_EQ(CountColour(0, 501, 0, 639, 479), 139 * 480);
}

}  // namespace
