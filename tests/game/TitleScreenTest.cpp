// The title page: its rows' colours, and the key that leaves it.
#include "game/TitleScreen.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

class TitleScreenTest : public GameTest {};

TEST_F(TitleScreenTest, TheTitleKeyIsThrownAwayAndLeavesAnEmptyScreenInColour11) {
    TypeAhead({ExtendedKey(keycode::kRight)});
    // TitleScreen() takes the one key typed ahead. With none waiting, it would end in RunStop, as
    // in the next test.
    TitleScreen();
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(screen().TextColour(), 11);
    EXPECT_EQ(CountColour(0), 640 * 480);
    EXPECT_EQ(screen().CursorRow(), 1);
    EXPECT_EQ(heroX, 0);  // the right arrow did nothing
    EXPECT_EQ(facing, 0);
}

TEST_F(TitleScreenTest, TheTitlePageColours) {
    int cyan = 0, red = 0, elsewhere = 0;
    ObservingBackend seen;
    // Counts during the wait for a key, while the page still stands: once a key comes, the screen
    // is cleared and no colour is left to count.
    seen.onAwait = [&] {
        const Screen& s = ActiveScreen();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const int c = s.Pixel(x, y);
                // Text rows are 16 pixels high and counted from 1: y = 15 is row 1, y = 16 row 2,
                // y = 143 row 9.
                const int row = y / 16 + 1;
                if (c == 3 && row >= 2 && row <= 9)
                    ++cyan;
                else if (c == 4 && row >= 26 && row <= 28)
                    ++red;
                else if (c != 0)
                    ++elsewhere;
            }
    };
    UsingBackend using_(seen);
    EXPECT_THROW(TitleScreen(), RunStop);  // no key comes at the wait
    EXPECT_GT(cyan, 1000);
    EXPECT_GT(red, 1000);
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
