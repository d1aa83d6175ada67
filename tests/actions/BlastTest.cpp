// The blast's rings, what they reach and what they leave.
#include "actions/Blast.h"
#include "game/PlayLoop.h"
#include "pictures/Level.h"
#include "tests/TestSupport.h"

namespace {

class BlastTest : public GameTest {
protected:
    void Fire(float x, float y, float withStance) {
        heroX = x;
        heroY = y;
        stance = withStance;
        Blast(heroX, heroY, stance, blastImg, blankImg);
    }
};

TEST_F(BlastTest, RingsKillTheBoxOnlyWhereOneCrossesItsTestPixel) {
    struct Case {
        float x, y, stance;
        bool kills;
    };
    const Case cases[] = {
        {126, 130, 0, true},                       // the pixel lies on the ring of radius 43
        {146, 130, 0, false},                      // inside the smallest ring
        {166, 111, 0, true},                       // standing on the box: straight below, radius 35
        {166, 111, 1, true},  {90, 130, 1, true},  // only the large blast reaches this far
        {90, 130, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        DrawLevel();
        Fire(c.x, c.y, c.stance);
        EXPECT_EQ(ReadPixel(166, 141) != 10, c.kills) << c.x << "," << c.y << " stance " << c.stance;
    }
}

TEST_F(BlastTest, NoColouredRingPixelSurvivesAndTheHeroAndHisGroundAreUntouched) {
    for (float s : {0.0f, 1.0f}) {
        SetUp();
        Block(0, 0, 639, 479, 8);  // rings over solid scenery everywhere
        const float x = 320, y = 200;
        Fire(x, y, s);
        EXPECT_EQ(CountColour(4), 0) << s;
        EXPECT_EQ(CountColour(9), 0) << s;
        EXPECT_TRUE(Shows(blastImg, 315, 195));
        EXPECT_EQ(CountColour(8, 314, 221, 326, 221), 13);  // the row under the feet
        EXPECT_GT(CountColour(0), 286);                     // the rings cut the scenery
        EXPECT_EQ(DelayTotal(), s == 0 ? 42u * 8000u : 204u * 6000u);
        EXPECT_EQ(heroX, x);
        EXPECT_EQ(heroY, y);
        EXPECT_EQ(stance, s);
    }
}

TEST_F(BlastTest, TheLightBluePassIsSquashed) {
    bool blueAt90Below = false, blueAt89Below = false;
    ObservingBackend seen;
    seen.onPause = [&](double) {
        blueAt90Below |= ReadPixel(320, 195 + 90) == 9;
        blueAt89Below |= ReadPixel(320, 195 + 89) == 9;
    };
    UsingBackend using_(seen);
    Fire(320, 200, 1);
    EXPECT_TRUE(blueAt89Below);
    EXPECT_FALSE(blueAt90Below);
}

TEST_F(BlastTest, AtTheScreenEdgeOnlyTheVisibleRingsAreDrawn) {
    Block(0, 0, 639, 479, 8);
    Fire(2, 4, 1);
    EXPECT_EQ(CountColour(4) + CountColour(9), 0);
    // The rings are centred above the screen, on (2, -1), and reach 90 pixels to
    // its right and 89 below it. Their points off the screen must land nowhere on
    // it, so beyond that reach the scenery is whole.
    EXPECT_EQ(CountColour(8, 93, 0, 639, 479), (639 - 93 + 1) * 480);
    EXPECT_EQ(CountColour(8, 0, 89, 92, 479), 93 * (479 - 89 + 1));
    EXPECT_EQ(ReadPixel(2 + 40, 0), 0);  // a ring crossed the top row
}

TEST_F(BlastTest, TheBoxCheckNoticesAtTheNextPass) {
    DrawLevel();
    stage = 1;
    Fire(126, 130, 0);
    EXPECT_EQ(boxKilled, 0);
    try {
        PlayLoop();  // no keys: one box check, then the wait stops the run
    } catch (const RunStop&) {
    }
    EXPECT_EQ(boxKilled, 1);
}

}  // namespace
