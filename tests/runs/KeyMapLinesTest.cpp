// The player's key map as lines, as the page keeps it: each line read on its
// own and numbered in the whole text, a line refused without a trace in the map.
// The settings file's [keys] section, read through the same lines, has its own
// tests of what a line may say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runs/KeyMapLines.h"
#include "screen/KeyCodes.h"
#include "window/Controls.h"
#include "window/KeyPlaces.h"

namespace {

const std::string kActions =
    " (a game key is named as in key scripts, or by what it does: Walk left, Walk right, Jump, Stance or Blast)";

// A game key by its key's name exactly as key scripts read it, or by what it
// does in any case, with spaces or none: Jump = W is Up = W.
TEST(KeyMapLines, AGameKeyIsNamedByItsKeyOrByWhatItDoes) {
    const ParsedKeyMap parsed = ParseKeyMapLines(
        "Jump = W\nwalk left = A\nWalkRight = D\nSTANCE = S\n  b last  = Q\np = P\nUp = W\n"
        "Walk = X\nJumps = J\nRi\x1bght = K\nchr:0 = L");
    EXPECT_EQ(parsed.keys, (KeyMap{{PlaceNamed("W"), ExtendedKey(keycode::kUp)},
                                   {PlaceNamed("A"), ExtendedKey(keycode::kLeft)},
                                   {PlaceNamed("D"), ExtendedKey(keycode::kRight)},
                                   {PlaceNamed("S"), ExtendedKey(keycode::kDown)},
                                   {PlaceNamed("Q"), OrdinaryKey(keycode::kSpace)},
                                   {PlaceNamed("P"), OrdinaryKey('p')}}));
    // Only a word is told of the names of what keys do.
    EXPECT_EQ(parsed.problems, (std::vector<std::string>{
                                   "line 7: W types Up already", "line 8: unknown key \"Walk\"" + kActions,
                                   "line 9: unknown key \"Jumps\"" + kActions, "line 10: unknown key \"Ri\\x1bght\"",
                                   "line 11: chr:0 is out of range (1-255)"}));
}

TEST(KeyMapLines, ThePagesLinesAreReadOneByOneAndNumberedFromTheFirst) {
    const ParsedKeyMap parsed =
        ParseKeyMapLines("# mine\r\n\n; older\nright = d\r\n  Space=Keypad0\t\nFly = W\nLeft = D\nUp W\nUp = W");
    EXPECT_EQ(parsed.keys, (KeyMap{{PlaceNamed("D"), ExtendedKey(keycode::kRight)},
                                   {PlaceNamed("Keypad0"), OrdinaryKey(keycode::kSpace)},
                                   {PlaceNamed("W"), ExtendedKey(keycode::kUp)}}));
    EXPECT_EQ(parsed.problems,
              (std::vector<std::string>{"line 6: unknown key \"Fly\"" + kActions, "line 7: D types Right already",
                                        "line 8: not GAME KEY = PLACE, as in Right = D"}));
    const ParsedKeyMap none = ParseKeyMapLines("");
    EXPECT_TRUE(none.keys.empty());
    EXPECT_TRUE(none.problems.empty());
}

TEST(KeyMapLines, ALineRefusedLeavesTheMapAsItWas) {
    KeyMap map;
    ASSERT_TRUE(AddKeyMapLine("Right = D", map));
    const KeyMap before = map;
    for (const char* line :
         {"Left = D", "Fly = A", "Walk left = D", "Left = Dee", "Left = Shift", "Left A", "chr:0 = A"}) {
        EXPECT_FALSE(AddKeyMapLine(line, map)) << line;
        EXPECT_EQ(map, before) << line;
    }
    // A game key may have several places.
    ASSERT_TRUE(AddKeyMapLine("Right = L", map));
    EXPECT_EQ(map, (KeyMap{{PlaceNamed("D"), ExtendedKey(keycode::kRight)},
                           {PlaceNamed("L"), ExtendedKey(keycode::kRight)}}));
}

}  // namespace
