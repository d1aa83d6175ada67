// The death scene.
#include "actions/FatalFall.h"
#include "tests/TestSupport.h"

namespace {

class FatalFallTest : public GameTest {};

TEST_F(FatalFallTest, TheSceneAroundTheLandingPlace) {
    // The screen as it stands during the pause between the two pictures.
    std::array<std::uint8_t, 640 * 480> first{};
    ObservingBackend pause;
    pause.onPause = [&](double) { first = ActiveScreen().Pixels(); };
    UsingBackend using_(pause);
    FatalFall(100, 200);
    EXPECT_EQ(DelayTotal(), 220000u);

    auto firstAt = [&](int x, int y) { return first[y * 640 + x]; };
    EXPECT_EQ(firstAt(110, 210), 1);   // head around (100, 210)
    EXPECT_EQ(firstAt(100, 190), 1);   // trunk
    EXPECT_EQ(firstAt(100, 206), 11);  // mouth, in the text colour
    EXPECT_EQ(firstAt(94, 210), 11);   // an eye
    EXPECT_EQ(firstAt(110, 230), 0);   // no streaks yet

    EXPECT_EQ(ReadPixel(110, 210), 1);
    for (float y = 180; y <= 200; y += 1) EXPECT_EQ(ReadPixel(100, y), 1) << y;  // trunk from the head's top
    EXPECT_EQ(ReadPixel(110, 230), 4);                                           // the end of the long streak downwards
    EXPECT_EQ(ReadPixel(100, 206), 4);                                           // the face turned red
    EXPECT_EQ(ReadPixel(94, 210), 4);
    EXPECT_EQ(ReadPixel(90, 170), 1);   // the bent leg's foot
    EXPECT_EQ(ReadPixel(110, 170), 1);  // the straight leg's foot
    EXPECT_EQ(CountColour(11), 0);
}

TEST_F(FatalFallTest, AtTheBottomOfTheScreenTheStreaksAreCut) {
    FatalFall(300, 455);  // head centre on row 465; streaks reach below 479
    EXPECT_EQ(ReadPixel(300, 465 + 10), 1);
    EXPECT_EQ(CountColour(4, 0, 479, 639, 479), 2);  // the two streaks that reach the edge
}

}  // namespace
