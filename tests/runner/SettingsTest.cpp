// The remembered settings as text: read and written, damage refused whole, and
// the player's key lines one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/Settings.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

const StoredSettings kEverything{false, WindowSize{1000, 750}, Scaling::Integer};

TEST(ParseSettings, ReadsWhatFormatWrites) {
    const StoredSettings cases[] = {
        kEverything,
        {true, std::nullopt, Scaling::Nearest},
        {std::nullopt, WindowSize{120, 16384}, std::nullopt},
        {},
    };
    for (const StoredSettings& settings : cases) {
        const std::string text = FormatSettings(settings);
        const ParsedSettings parsed = ParseSettings(text);
        EXPECT_EQ(parsed.problem, "") << text;
        EXPECT_EQ(parsed.settings, settings) << text;
    }
}

TEST(ParseSettings, ToleratesWhatAPersonMightWrite) {
    const ParsedSettings parsed = ParseSettings(
        "; my settings\r\n\n  [window]  \r\n# full screen is too big here\n"
        "  fullscreen=no\nwidth   =  1000\t\nheight= 750\nscaling = integer");
    EXPECT_EQ(parsed.problem, "");
    EXPECT_EQ(parsed.settings, kEverything);
    EXPECT_EQ(ParseSettings("").settings, StoredSettings{});
}

TEST(ParseSettings, DamageIsRefusedWholeWithItsLine) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"[window]\nfullscreen = yes\nscaling = smooth\n", "line 3: scaling must be sharp, integer or nearest"},
        {"[window]\nfullscreen = 1\n", "line 2: fullscreen must be yes or no"},
        {"[window]\nwidth = 1e3\nheight = 750\n", "line 2: width must be a whole number from 120 to 16384"},
        {"[window]\nwidth = 1000\nheight = 99999999999\n", "line 3: height must be a whole number from 120 to 16384"},
        {"[window]\nwidth = 1000\nheight = -750\n", "line 3: height must be a whole number from 120 to 16384"},
        {"[window]\nwidth = 1000\n", "width and height come together"},
        {"[window]\ncolour = green\n", "line 2: unknown setting \"colour\""},
        {"fullscreen = yes\n", "line 1: a setting outside a section"},
        {"[sound]\n", "line 1: unknown section \"[sound]\""},
        // What the warning shows of the file cannot reach the terminal as a command.
        {"[so\x1b[31mund]\n", "line 1: unknown section \"[so\\x1b[31mund]\""},
        {"[window]\nco\x07lour = 1\n", "line 2: unknown setting \"co\\x07lour\""},
        {"[window]\nfullscreen yes\n", "line 2: not a setting"},
        {"\x89PNG\r\n\x1a\n", "line 1: not a setting"},
        {"[window]\n[window\n", "line 2: unknown section \"[window\""},
    };
    for (const Case& c : cases) {
        const ParsedSettings parsed = ParseSettings(c.text);
        EXPECT_EQ(parsed.problem, c.problem) << c.text;
        if (!parsed.problem.empty()) {
            EXPECT_EQ(parsed.settings, StoredSettings{}) << c.text;
        }
    }
    // Binary junk with no line breaks at all.
    const ParsedSettings junk = ParseSettings(std::string("\0\x01\xff junk", 8));
    EXPECT_EQ(junk.problem, "line 1: not a setting");
}

// The player's own keys: each line read alone, the bad ones left out with their
// line, the rest of the file read whatever its other sections say.
TEST(ParseSettings, KeyLinesReadOneByOne) {
    const KeyText right = ExtendedKey(keycode::kRight), space = OrdinaryKey(keycode::kSpace);
    struct Case {
        const char* text;
        KeyMap keys;
        std::vector<std::string> keyProblems;
        std::string problem;  // the window's
    };
    const Case cases[] = {
        {"[keys]\nRight = D\n", {{PlaceNamed("D"), right}}, {}, ""},
        // Names in any case, single characters as they are, chr:N, blanks around the equals sign.
        {"[keys]\nright=d\n  P = q \t\nchr:16 = keypad0\nspace = Semicolon\n",
         {{PlaceNamed("D"), right},
          {PlaceNamed("Q"), OrdinaryKey('P')},
          {PlaceNamed("Keypad0"), OrdinaryKey(16)},
          {PlaceNamed("Semicolon"), space}},
         {},
         ""},
        // A game key on several places; the arrow's own place moved to another key.
        {"[keys]\nRight = D\nRight = L\nSpace = Up\n",
         {{PlaceNamed("D"), right}, {PlaceNamed("L"), right}, {PlaceNamed("Up"), space}},
         {},
         ""},
        {"[keys]\nJump = W\nRight = D\nRight = Dee\nLeft D\nLeft = D\nchr:0 = A\n = B\nEsc = PrintScreen\n"
         "Esc = Shift\nSpace = Keypad0\n",
         {{PlaceNamed("D"), right}, {PlaceNamed("Keypad0"), space}},
         {"line 2: unknown key \"Jump\"",
          "line 4: no key is named \"Dee\" (keys are named by where they are on a US keyboard: A, 1, Space, "
          "Semicolon, Up, Keypad8 ...)",
          "line 5: not GAME KEY = PLACE, as in Right = D", "line 6: D types Right already",
          "line 7: chr:0 is out of range (1-255)", "line 8: unknown key \"\"",
          "line 9: no key is named \"PrintScreen\" (keys are named by where they are on a US keyboard: A, 1, "
          "Space, Semicolon, Up, Keypad8 ...)",
          "line 10: no key is named \"Shift\" (keys are named by where they are on a US keyboard: A, 1, Space, "
          "Semicolon, Up, Keypad8 ...)"},
         ""},
        // A damaged window refuses the window's settings, not the keys; the line
        // numbers count the whole file.
        {"[window]\nfullscreen = maybe\n[keys]\nRight = D\nLeft = Dee\n",
         {{PlaceNamed("D"), right}},
         {"line 5: no key is named \"Dee\" (keys are named by where they are on a US keyboard: A, 1, Space, "
          "Semicolon, Up, Keypad8 ...)"},
         "line 2: fullscreen must be yes or no"},
        {"[keys]\nRight = D\n[sound]\nSpace = A\n[keys]\nUp = W\n",
         {{PlaceNamed("D"), right}, {PlaceNamed("W"), ExtendedKey(keycode::kUp)}},
         {},
         "line 3: unknown section \"[sound]\""},
        {"Right = D\n", {}, {}, "line 1: a setting outside a section"},
        // What a warning shows of the line cannot reach the terminal as a command.
        {"[keys]\nRi\x1bght = D\n", {}, {"line 2: unknown key \"Ri\\x1bght\""}, ""},
    };
    for (const Case& c : cases) {
        const ParsedSettings parsed = ParseSettings(c.text);
        EXPECT_EQ(parsed.keys, c.keys) << c.text;
        EXPECT_EQ(parsed.keyProblems, c.keyProblems) << c.text;
        EXPECT_EQ(parsed.problem, c.problem) << c.text;
    }
}

// The [keys] lines are the player's: written back as they were, comments, bad
// lines and all, after the window's section.
TEST(ParseSettings, KeyLinesAreKeptAsWritten) {
    const std::string keyLines = "# one hand on the left\r\nRight = D\n\n  Left=A  \nJump = W\n";
    const ParsedSettings first = ParseSettings("[keys]\n" + keyLines + "[window]\nscaling = integer\n");
    EXPECT_EQ(first.keyLines, keyLines);
    const std::string text = FormatSettings(kEverything, first.keyLines);
    EXPECT_NE(text.find("[keys]\n" + keyLines), std::string::npos) << text;
    const ParsedSettings again = ParseSettings(text);
    EXPECT_EQ(again.problem, "");
    EXPECT_EQ(again.settings, kEverything);
    EXPECT_EQ(again.keys, first.keys);
    EXPECT_EQ(again.keyLines, keyLines);
    EXPECT_EQ(again.keyProblems.size(), 1u);
    EXPECT_EQ(FormatSettings(kEverything, ""), FormatSettings(kEverything));
    EXPECT_EQ(FormatSettings(kEverything).find("[keys]"), std::string::npos);
}

TEST(ParseSettings, TheRunsSectionSaysWhetherGamesAreKept) {
    for (const RunSettings& runs : {RunSettings{false}, RunSettings{true}, RunSettings{}}) {
        const std::string text = FormatSettings(kEverything, "", runs);
        const ParsedSettings parsed = ParseSettings(text);
        EXPECT_EQ(parsed.problem, "") << text;
        EXPECT_EQ(parsed.settings, kEverything) << text;
        EXPECT_EQ(parsed.runs, runs) << text;
    }
    const ParsedSettings alone = ParseSettings("[runs]\nkeep = no\n");
    EXPECT_EQ(alone.runs.keep, false);
    EXPECT_EQ(alone.settings, StoredSettings{});
    const std::pair<const char*, const char*> damaged[] = {
        {"[runs]\nkeep = maybe\n", "line 2: keep must be yes or no"},
        {"[runs]\nfullscreen = yes\n", "line 2: unknown setting \"fullscreen\""},
        {"[window]\nkeep = no\n", "line 2: unknown setting \"keep\""},
    };
    for (const auto& [text, problem] : damaged) {
        const ParsedSettings parsed = ParseSettings(text);
        EXPECT_EQ(parsed.problem, problem) << text;
        EXPECT_EQ(parsed.runs, RunSettings{}) << text;
    }
}

}  // namespace
