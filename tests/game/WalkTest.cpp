// Walking and falling on prepared screens.
#include "game/Walk.h"
#include "pictures/Level.h"
#include "tests/TestSupport.h"

namespace {

class WalkTest : public GameTest {
protected:
    // The hero standing at (x, y) on a ledge under his feet, drawn facing right.
    void StandOnLedge(float x, float y) {
        heroX = x;
        heroY = y;
        Block(x - 30, y + 21, x + 30, y + 24);
        StampHero(heroX, heroY, standRightImg, StampAction::Xor);
    }
};

TEST_F(WalkTest, ARightWalkIsFiveStepsAndEndsStandingRight) {
    StandOnLedge(100, 200);
    EXPECT_EQ(WalkRight(), WalkResult::Walked);
    EXPECT_EQ(heroX, 105);
    EXPECT_EQ(facing, 2);
    EXPECT_TRUE(Shows(standRightImg, 100, 195));
    EXPECT_EQ(DelayTotal(), 5u * 40000u);
    EXPECT_EQ(CountColour(1), CountColour(1, 100, 195, 110, 220));  // no trail left behind

    EXPECT_EQ(WalkLeft(), WalkResult::Walked);
    EXPECT_EQ(heroX, 100);
    EXPECT_EQ(facing, 1);
    EXPECT_TRUE(Shows(standLeftImg, 95, 195));
}

TEST_F(WalkTest, AWallPixelBesideTheFigureRefusesTheWalk) {
    // Rows from the figure's top (y − 5) down to its feet (y + 20), each side.
    for (float dy : {-5.0f, 0.0f, 20.0f}) {
        for (bool right : {false, true}) {
            SetUp();
            StandOnLedge(100, 200);
            facing = 1;
            SetPixel(right ? 106 : 94, 200 + dy, 8);
            const auto before = screen().Pixels();
            EXPECT_EQ(right ? WalkRight() : WalkLeft(), WalkResult::Refused) << dy << (right ? " right" : " left");
            EXPECT_EQ(heroX, 100);
            EXPECT_EQ(facing, 1);  // a refused walk does not turn the hero
            EXPECT_EQ(screen().Pixels(), before);
            EXPECT_EQ(DelayTotal(), 0u);
        }
    }
}

TEST_F(WalkTest, TheRightProbeStartsOneRowHigherThanTheLeft) {
    StandOnLedge(100, 200);
    SetPixel(106, 194, 8);  // one row above the figure's top, right side
    EXPECT_EQ(WalkRight(), WalkResult::Refused);

    SetUp();
    StandOnLedge(100, 200);
    SetPixel(94, 194, 8);  // the same on the left does not count
    EXPECT_EQ(WalkLeft(), WalkResult::Walked);
    EXPECT_EQ(heroX, 95);
}

TEST_F(WalkTest, AWallTwoToFiveColumnsAwayIsWalkedIntoAndCutByTheNextErase) {
    for (int gap = 2; gap <= 5; ++gap) {
        SetUp();
        StandOnLedge(100, 200);
        const float wall = 105.0f + static_cast<float>(gap);  // the probe reads column 106 only
        Block(wall, 150, wall, 218);
        EXPECT_EQ(WalkRight(), WalkResult::Walked) << gap;
        EXPECT_EQ(heroX, 105);
        StampHero(heroX, heroY, blankImg, StampAction::And);
        EXPECT_EQ(CountColour(8, 105 + gap, 195, 105 + gap, 218), 0) << gap;   // the gap in the wall
        EXPECT_EQ(CountColour(8, 105 + gap, 150, 105 + gap, 194), 45) << gap;  // above it untouched
    }
}

TEST_F(WalkTest, TheFirstKeyDropsTheHeroFromTheStartOntoTheTopLedge) {
    DrawLevel();
    heroX = 20;
    heroY = 20;
    ApplyGravity();
    EXPECT_EQ(heroY, 70);
    EXPECT_EQ(DelayTotal(), 50u * 1000u);
    EXPECT_TRUE(Shows(standRightImg, 15, 65));  // never walked: falls facing right
}

TEST_F(WalkTest, StandingOnTheVeryEndOfALedge) {
    struct Case {
        float left, right;  // the ledge's columns under the hero at x = 100
        bool stands;
    };
    // The ground probe reads columns 94 to 106: one beyond the figure each side.
    const Case cases[] = {{106, 150, true}, {107, 150, false}, {50, 94, true}, {50, 93, false}};
    for (const Case& c : cases) {
        SetUp();
        heroX = 100;
        heroY = 200;
        Block(c.left, 221, c.right, 224);
        Block(0, 300, 639, 303);  // somewhere to land
        ApplyGravity();
        EXPECT_EQ(heroY, c.stands ? 200 : 279) << c.left << ".." << c.right;
    }
}

TEST_F(WalkTest, NeverFallsWhereAGroundColumnIsOffTheScreen) {
    for (float x : {5.0f, 634.0f, 5.4f}) {
        SetUp();
        heroX = x;
        heroY = 100;
        ApplyGravity();
        EXPECT_EQ(heroY, 100) << x;
    }
    SetUp();
    heroX = 6;  // ground columns 0 to 12: all on the screen and empty
    heroY = 400;
    ApplyGravity();
    EXPECT_EQ(heroY, 459);
}

TEST_F(WalkTest, FallsToTheBottomOfTheScreenAndStaysOnIt) {
    heroX = 600;
    heroY = 300;
    facing = 1;
    ApplyGravity();
    EXPECT_EQ(heroY, 459);  // the feet on row 479
    EXPECT_TRUE(Shows(standLeftImg, 595, 454));
}

TEST_F(WalkTest, ADropOf168IsSurvivedAndOneOf169IsFatal) {
    // A ledge 168 or 169 rows below the row under the feet.
    SetUp();
    heroX = 300;
    heroY = 50;
    Block(280, 71 + 168, 320, 71 + 171);
    ApplyGravity();
    EXPECT_EQ(heroY, 50 + 168);
    EXPECT_TRUE(Shows(standRightImg, 295, 50 + 168 - 5));

    SetUp();
    heroX = 300;
    heroY = 50;
    Block(280, 71 + 169, 320, 71 + 172);
    TypeAhead({OrdinaryKey('x')});  // the key after the death scene
    try {
        ApplyGravity();
        ADD_FAILURE() << "a fatal fall must end the program";
    } catch (const RunStop& stop) {
        EXPECT_TRUE(stop.ended);
    }
    EXPECT_EQ(heroY, 50 + 169);
    EXPECT_EQ(KeysRead().size(), 1u);
    EXPECT_EQ(DelayTotal(), 169u * 1000u + 220000u);
    // The tumbling hero is gone; the death scene's head stands at (300, 229).
    EXPECT_EQ(ReadPixel(310, 229), 1);
    EXPECT_EQ(CountColour(4), CountColour(4, 280, 190, 320, 250));
}

TEST_F(WalkTest, TheTumblingPoseFromTheHundredAndSixtyNinthStep) {
    // Capture the screen at every pause to see each step's pose.
    std::vector<bool> tumbling;
    ObservingBackend watch;
    watch.onPause = [&](double) {
        ImageArray at;
        Capture(heroX - 5, heroY - 5, heroX + 5, heroY + 20, at);
        tumbling.push_back(SameImage(at, tumbleImg));
    };
    UsingBackend using_(watch);
    heroX = 300;
    heroY = 50;
    Block(280, 71 + 175, 320, 71 + 178);
    TypeAhead({OrdinaryKey('x')});
    EXPECT_THROW(ApplyGravity(), RunStop);
    ASSERT_GE(tumbling.size(), 170u);
    EXPECT_FALSE(tumbling[167]);  // step 168
    EXPECT_TRUE(tumbling[168]);   // step 169
}

}  // namespace
