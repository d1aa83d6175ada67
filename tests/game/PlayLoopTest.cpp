// The play loop's passes: key dispatch, gravity after commands, box and win checks.
#include "game/PlayLoop.h"
#include "pictures/Level.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

class PlayLoopTest : public GameTest {
protected:
    // The stage as the stage loop leaves it: scenery drawn, hero at (20, 20) unseen.
    void SetUp() override {
        GameTest::SetUp();
        stage = 1;
        briefed = 1;
        DrawLevel();
        heroX = 20;
        heroY = 20;
    }
    // Plays the keys; true when the program ended (Esc or a fatal fall), false when
    // the keys ran out with the play loop waiting for more.
    static bool Play(const std::vector<Key>& keys) {
        TypeAhead(keys);
        try {
            PlayLoop();
        } catch (const RunStop& stop) {
            return stop.ended;
        }
        ADD_FAILURE() << "the play loop returned";
        return false;
    }
    const KeyText kUp = ExtendedKey(keycode::kUp), kDown = ExtendedKey(keycode::kDown),
                  kLeft = ExtendedKey(keycode::kLeft), kRight = ExtendedKey(keycode::kRight),
                  kPgDn = ExtendedKey(keycode::kPageDown), kPgUp = ExtendedKey(keycode::kPageUp);
};

TEST_F(PlayLoopTest, NothingMovesUntilAKeyComes) {
    EXPECT_FALSE(Play({}));
    EXPECT_EQ(heroY, 20);
    EXPECT_EQ(CountColour(1), 0);  // the hero is not drawn yet
}

TEST_F(PlayLoopTest, KeysWithNoCommandStillLetGravityAct) {
    for (const KeyText& key : {kPgDn, kPgUp, kUp, OrdinaryKey('p'), ExtendedKey(59), OrdinaryKey('Q')}) {
        SetUp();
        EXPECT_FALSE(Play({key}));
        EXPECT_EQ(heroY, 70) << static_cast<int>(key.back());
        EXPECT_EQ(heroX, 20);
        EXPECT_EQ(stance, 0);
        EXPECT_TRUE(Shows(standRightImg, 15, 65));
    }
}

TEST_F(PlayLoopTest, LettersWithTheArrowsScanCodesActLikeTheArrows) {
    // "M" walks right like the right arrow; "K" walks left; "H" jumps; "P" toggles.
    EXPECT_FALSE(Play({kPgDn, OrdinaryKey('M')}));
    EXPECT_EQ(heroX, 25);
    EXPECT_EQ(facing, 2);
    EXPECT_FALSE(Play({OrdinaryKey('K')}));
    EXPECT_EQ(heroX, 20);
    EXPECT_EQ(facing, 1);
    EXPECT_FALSE(Play({OrdinaryKey('P'), kDown, OrdinaryKey('P')}));
    EXPECT_EQ(stance, 1);
    EXPECT_FALSE(Play({OrdinaryKey('h'), OrdinaryKey('m'), OrdinaryKey('k')}));  // lower case: nothing
    EXPECT_EQ(heroX, 20);
    EXPECT_EQ(heroY, 70);
    EXPECT_FALSE(Play({OrdinaryKey('M'), OrdinaryKey('H')}));  // a long jump to the right, then the fall
    EXPECT_NEAR(heroX, 65, 0.01);
    EXPECT_NEAR(heroY, 70, 0.01);  // on the top ledge's right piece
    EXPECT_TRUE(Shows(standRightImg, 60, 65));
}

TEST_F(PlayLoopTest, EscEndsTheProgramEvenInMidAir) {
    EXPECT_TRUE(Play({OrdinaryKey(keycode::kEsc), kPgDn}));
    EXPECT_EQ(heroY, 20);
    EXPECT_EQ(KeysRead().size(), 1u);  // nothing after Esc is read
}

TEST_F(PlayLoopTest, ARefusedWalkSkipsTheGravityStep) {
    // In mid-air at the start, with a wall pixel beside the figure: the refused
    // walk ends the pass, so the hero stays up.
    SetPixel(14, 30, 8);
    EXPECT_FALSE(Play({kLeft}));
    EXPECT_EQ(heroY, 20);
    EXPECT_EQ(facing, 0);
    EXPECT_FALSE(Play({kRight}));  // the right side is clear: walk, then fall
    EXPECT_EQ(heroX, 25);
    EXPECT_EQ(heroY, 70);
}

TEST_F(PlayLoopTest, AWalkOffALedgeFallsInTheSamePassInTheStandingPose) {
    // From (20, 70) the eighth walk right leaves the top ledge's left piece.
    std::vector<Key> keys{kPgDn};
    for (int i = 0; i < 8; ++i) keys.push_back(kRight);
    EXPECT_FALSE(Play(keys));
    EXPECT_EQ(heroX, 60);
    EXPECT_EQ(heroY, 130);  // on the box ledge
    EXPECT_TRUE(Shows(standRightImg, 55, 125));
}

TEST_F(PlayLoopTest, TheBoxCountsAsKilledAtTheNextPassOnceItsPixelIsNot10) {
    for (int colour : {0, 4, 8}) {
        SetUp();
        EXPECT_FALSE(Play({kPgDn}));
        EXPECT_EQ(boxKilled, 0);
        SetPixel(166, 141, colour);
        EXPECT_FALSE(Play({}));  // the next pass begins with the box check
        EXPECT_EQ(boxKilled, 1) << colour;
    }
}

TEST_F(PlayLoopTest, TheWinComesAtTheStartOfAPassBeforeAnyKeyIsRead) {
    boxKilled = 1;
    escaped = 1;
    PrintLine("left over");
    TypeAhead({OrdinaryKey('x')});  // the win screen's key
    PlayLoop();                     // returns to the stage loop
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(briefed, 0);
    EXPECT_EQ(screen().TextRows()[0], "YOU SUCK!!!1!");
    EXPECT_EQ(screen().TextRows()[1], "AND WIN!!11!");
    EXPECT_EQ(CountColour(8), 0);  // the screen was cleared first
    EXPECT_EQ(KeysRead().size(), 1u);

    // No second win in stage 2, whatever the flags say.
    SetUp();
    stage = 2;
    boxKilled = 1;
    escaped = 1;
    EXPECT_FALSE(Play({kPgDn}));
    EXPECT_EQ(stage, 2);
}

TEST_F(PlayLoopTest, JumpsAtTheLeftBorderCarryTheHeroWhollyOffTheScreenAndBack) {
    // On the top ledge at heroX = 5 a left walk is refused: its probe column is off
    // the screen. So is every left jump's side test, after one step each, and the
    // ground probe finds "ground" off the screen too: each Up moves the hero one
    // step further out, until no pixel of him is left on the screen.
    std::vector<Key> keys{kPgDn, kDown, kLeft, kLeft, kLeft, kLeft};
    for (int i = 0; i < 14; ++i) keys.push_back(kUp);
    EXPECT_FALSE(Play(keys));
    EXPECT_EQ(stance, 1);
    EXPECT_EQ(facing, 1);
    EXPECT_LT(heroX + 5, -0.5f);  // the figure's right edge is off the screen
    EXPECT_NEAR(heroY, 70 - 14 * 1.2f, 0.01);
    EXPECT_EQ(CountColour(1) + CountColour(11), 0);

    // The game goes on: walks right bring him back. After the second his ground
    // probe still reaches off the screen; after the third he drops onto the ledge.
    EXPECT_FALSE(Play({kRight, kRight}));
    EXPECT_NEAR(heroX, 5 - 14 * 0.8f + 10, 0.01);
    EXPECT_NEAR(heroY, 70 - 14 * 1.2f, 0.01);
    EXPECT_FALSE(Play({kRight}));
    EXPECT_NEAR(heroY, 70, 1);
    EXPECT_EQ(ReadPixel(heroX, heroY + 21), 8);
}

TEST_F(PlayLoopTest, ABoxKilledByAJumpsEraseCountsOnlyFromTheNextBoxCheck) {
    // A bare screen: the floor he stands on, and the box's test pixel among his legs, where
    // the first erase of his jump clears it and no side test ever looks.
    ClearScreen();
    Block(0, 143, 639, 146);
    heroX = 163;
    heroY = 122;
    SetPixel(166, 141, 10);
    facing = 2;
    stance = 1;
    EXPECT_FALSE(Play({kUp}));
    EXPECT_EQ(ReadPixel(166, 141), 0);
    EXPECT_EQ(boxKilled, 1);  // seen by the box check of the pass after the jump
    EXPECT_EQ(escaped, 0);    // but the jump itself ran while the box still counted
    EXPECT_EQ(stage, 1);

    EXPECT_FALSE(Play({kUp}));  // the next long jump escapes, and the pass after it wins
    EXPECT_EQ(escaped, 1);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(screen().TextRows()[0], "YOU SUCK!!!1!");
}

TEST_F(PlayLoopTest, KeysTypedDuringACommandAreHandledInOrderAfterwards) {
    // Live keys wait in the buffer; the last of more than 15 is dropped.
    ObservingBackend typist;
    typist.Type(std::vector<KeyText>(16, ExtendedKey(keycode::kRight)));
    UsingBackend using_(typist);
    EXPECT_FALSE(Play({}));
    EXPECT_EQ(KeysRead().size(), 15u);
    EXPECT_EQ(facing, 2);
}

}  // namespace
