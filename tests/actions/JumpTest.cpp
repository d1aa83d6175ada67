// The jump arcs and their side tests.
#include <cmath>
#include <utility>

#include "actions/Jump.h"
#include "tests/TestSupport.h"

namespace {

class JumpTest : public GameTest {
protected:
    void Place(float x, float y, float withStance) {
        heroX = x;
        heroY = y;
        stance = withStance;
        StampHero(heroX, heroY, standRightImg, StampAction::Xor);
    }
    void Left() { JumpLeft(heroX, heroY, stance, escaped, boxKilled, strideLeftImg, blankImg, standLeftImg); }
    void Right() { JumpRight(heroX, heroY, stance, escaped, boxKilled, strideRightImg, blankImg, standRightImg); }
};

// Where 50 float steps end: each step one float addition, so not exactly ±40/−60.
std::pair<float, float> After50Steps(float x, float y, float dx, float dy) {
    for (int i = 0; i < 50; ++i) {
        x = x + dx;
        y = y + dy;
    }
    return {x, y};
}

TEST_F(JumpTest, UninterruptedJumpsEndStandingAfterFiftyFloatSteps) {
    struct Case {
        float stance;
        bool right;
        float dx, dy;
    };
    const Case cases[] = {
        {0, false, -0.4f, -0.6f}, {0, true, 0.4f, -0.6f}, {1, false, -0.8f, -1.2f}, {1, true, 0.8f, -1.2f}};
    for (const Case& c : cases) {
        SetUp();
        Place(300, 300, c.stance);
        c.right ? Right() : Left();
        const auto [x, y] = After50Steps(300, 300, c.dx, c.dy);
        EXPECT_EQ(heroX, x) << c.stance << c.right;
        EXPECT_EQ(heroY, y);
        EXPECT_NEAR(heroX, 300 + 50 * c.dx, 0.01);
        EXPECT_NEAR(heroY, 300 + 50 * c.dy, 0.01);
        const float left = std::nearbyint(heroX - 5), top = std::nearbyint(heroY - 5);
        EXPECT_TRUE(Shows(c.right ? standRightImg : standLeftImg, left, top));
        const int l = static_cast<int>(left), t = static_cast<int>(top);
        EXPECT_EQ(CountColour(1), CountColour(1, l, t, l + 10, t + 25));  // no trail left behind
        EXPECT_EQ(DelayTotal(), 50u * 3000u);
        EXPECT_EQ(escaped, 0);
    }
    // 50 steps of 0.8 from 300 do not land exactly 40 further on.
    EXPECT_NE(After50Steps(300, 300, 0.8f, -1.2f).first, 340.0f);
}

TEST_F(JumpTest, ABlockedFirstStepOfJumpLeftStaysMidStride) {
    Place(300, 300, 1);
    boxKilled = 1;
    // The column just left of the figure after the first move: 299.2 − 6 → 293.
    Block(290, 293, 293, 298);
    Left();
    EXPECT_EQ(heroX, 300 - 0.8f);
    EXPECT_EQ(heroY, 300 - 1.2f);
    EXPECT_EQ(escaped, 1);  // the move happened, and the escape rule with it
    EXPECT_TRUE(Shows(strideLeftImg, 294, 294));
    EXPECT_EQ(DelayTotal(), 3000u);
}

TEST_F(JumpTest, ABlockedFirstStepOfJumpRightStepsBackAndStands) {
    // The tested column, x + 5.8 or x + 5.4, rounds to 306 from these places. (From
    // a whole x, x + 5.4 is the figure's own edge, which the erase has just cleared.)
    struct Case {
        float stance, x;
    };
    for (const Case& c : {Case{1, 300}, Case{0, 300.2f}}) {
        SetUp();
        Place(c.x, 300, c.stance);
        boxKilled = 1;
        Block(306, 310, 309, 312);
        Right();
        EXPECT_EQ(heroX, c.x - 1) << c.stance;
        EXPECT_EQ(heroY, 300);
        EXPECT_EQ(escaped, 0);  // no move, so no escape
        // Standing, one pixel left of the rectangle that was cleared.
        EXPECT_TRUE(Shows(standRightImg, 294, 295));
        EXPECT_EQ(CountColour(1), CountColour(1, 294, 295, 304, 320));
        EXPECT_EQ(DelayTotal(), 0u);
    }
}

TEST_F(JumpTest, AnObstacleOnlyAtFootHeightDoesNotStopTheJump) {
    // Beside the figure's lowest five rows, on either side.
    Place(300, 300, 0);
    Block(306, 316, 320, 320);
    Right();
    EXPECT_EQ(heroX, After50Steps(300, 300, 0.4f, -0.6f).first);

    SetUp();
    Place(300, 300, 0);
    Block(280, 316, 294, 320);
    Left();
    EXPECT_EQ(heroX, After50Steps(300, 300, -0.4f, -0.6f).first);
}

TEST_F(JumpTest, ARiseThroughALedgeCutsAGapInIt) {
    // A ledge over the hero's head, clear of the column the left jump tests.
    Place(300, 300, 1);
    Block(282, 270, 330, 273);
    Left();
    EXPECT_EQ(heroY, After50Steps(300, 300, -0.8f, -1.2f).second);
    EXPECT_EQ(CountColour(8, 282, 270, 288, 273), 0);  // cut where the figure rose through
    EXPECT_EQ(CountColour(8, 295, 270, 330, 273), 36 * 4);
}

TEST_F(JumpTest, OnlyALongJumpMovingAfterTheBoxDiedEscapes) {
    struct Case {
        float stance, boxKilled, escaped;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 0}, Case{1, 1, 1}}) {
        for (bool right : {false, true}) {
            SetUp();
            Place(300, 300, c.stance);
            boxKilled = c.boxKilled;
            right ? Right() : Left();
            EXPECT_EQ(escaped, c.escaped) << c.stance << c.boxKilled << right;
        }
    }
}

}  // namespace
