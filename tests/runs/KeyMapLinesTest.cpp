// The player's key map as lines, as the page keeps it: each line read on its
// own and numbered in the whole text, a line refused without a trace in the map.
// The settings file's [keys] section, read through the same lines, has its own
// tests of what a line may say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runs/KeyMapLines.h"
#include "screen/KeyCodes.h"
#include "window/KeyPlaces.h"

namespace {

TEST(KeyMapLines, ThePagesLinesAreReadOneByOneAndNumberedFromTheFirst) {
    const ParsedKeyMap parsed =
        ParseKeyMapLines("# mine\r\n\n; older\nright = d\r\n  Space=Keypad0\t\nJump = W\nLeft = D\nUp W\nUp = W");
    EXPECT_EQ(parsed.keys, (KeyMap{{PlaceNamed("D"), ExtendedKey(keycode::kRight)},
                                   {PlaceNamed("Keypad0"), OrdinaryKey(keycode::kSpace)},
                                   {PlaceNamed("W"), ExtendedKey(keycode::kUp)}}));
    EXPECT_EQ(parsed.problems,
              (std::vector<std::string>{"line 6: unknown key \"Jump\"", "line 7: D types Right already",
                                        "line 8: not GAME KEY = PLACE, as in Right = D"}));
    const ParsedKeyMap none = ParseKeyMapLines("");
    EXPECT_TRUE(none.keys.empty());
    EXPECT_TRUE(none.problems.empty());
}

TEST(KeyMapLines, ALineRefusedLeavesTheMapAsItWas) {
    KeyMap map;
    ASSERT_TRUE(AddKeyMapLine("Right = D", map));
    const KeyMap before = map;
    for (const char* line : {"Left = D", "Jump = A", "Left = Dee", "Left = Shift", "Left A", "chr:0 = A"}) {
        EXPECT_FALSE(AddKeyMapLine(line, map)) << line;
        EXPECT_EQ(map, before) << line;
    }
    // A game key may have several places.
    ASSERT_TRUE(AddKeyMapLine("Right = L", map));
    EXPECT_EQ(map, (KeyMap{{PlaceNamed("D"), ExtendedKey(keycode::kRight)},
                           {PlaceNamed("L"), ExtendedKey(keycode::kRight)}}));
}

}  // namespace
