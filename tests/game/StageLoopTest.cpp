// The stage loop: the briefings, and the start again after a win.
#include "game/StageLoop.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

class StageLoopTest : public GameTest {};

TEST_F(StageLoopTest, Stage2sBriefingStandsAloneOnTheScreen) {
    stage = 2;
    briefed = 0;
    PrintLine("YOU SUCK!!!1!");
    PrintLine("AND WIN!!11!");
    EXPECT_THROW(StageLoop(), RunStop);  // waiting at the briefing for a key
    EXPECT_EQ(screen().TextRows()[0], "BRIEF");
    EXPECT_EQ(screen().TextRows()[1], "");
    EXPECT_EQ(CountColour(0, 0, 16, 639, 479), 640 * 464);
    EXPECT_EQ(briefed, 1);
}

TEST_F(StageLoopTest, AfterTheWinTheHeroStartsAgainUnseenWithStanceAndFacingKept) {
    stage = 1;
    briefed = 1;
    boxKilled = 1;
    escaped = 1;
    stance = 1;
    facing = 1;
    TypeAhead({OrdinaryKey('a'), OrdinaryKey('b')});  // the win screen and the stage 2 briefing
    EXPECT_THROW(StageLoop(), RunStop);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(heroX, 20);
    EXPECT_EQ(heroY, 20);
    EXPECT_EQ(stance, 1);
    EXPECT_EQ(facing, 1);
    EXPECT_EQ(ReadPixel(166, 141), 10);  // the box stands again, but stays counted dead
    EXPECT_EQ(CountColour(1), 0);
}

}  // namespace
