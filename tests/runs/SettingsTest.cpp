// The settings file's text: what the game writes read back, what a person might
// write tolerated, every line that reads applied and each other one warned
// about, the game's own lines merged into the file as it stands and every other
// line kept, and the player's keys and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runs/Settings.h"
#include "screen/KeyCodes.h"

namespace {

using namespace std::string_literals;

const StoredSettings kEverything{false, WindowSize{1000, 750}, Scaling::Integer};
// What a game that found no file writes, kEverything as it closes.
const std::string kWritten = "[window]\nfullscreen = no\nwidth = 1000\nheight = 750\nscaling = integer\n";

Settings WindowOnly(const StoredSettings& window) { return {window, std::nullopt, {}}; }

TEST(ParseSettings, ReadsWhatTheGameWrites) {
    const StoredSettings cases[] = {
        kEverything,
        {true, std::nullopt, Scaling::Nearest},
        {std::nullopt, WindowSize{120, 16384}, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, PaletteNamed("blue-yellow")},
        {false, WindowSize{640, 480}, Scaling::Sharp, &GamePalette()},
        {},
    };
    for (const StoredSettings& window : cases) {
        const std::string text = MergeSettings("", WindowOnly(window));
        const ParsedSettings parsed = ParseSettings(text);
        EXPECT_EQ(parsed.problems, std::vector<std::string>{}) << text;
        EXPECT_EQ(parsed.settings, WindowOnly(window)) << text;
    }
    EXPECT_EQ(MergeSettings("", WindowOnly(kEverything)), kWritten);
    EXPECT_EQ(MergeSettings("", Settings{}), "");
}

TEST(ParseSettings, ToleratesWhatAPersonMightWrite) {
    const ParsedSettings parsed = ParseSettings(
        "; my settings\r\n\n  [window]  \r\n# full screen is too big here\n"
        "  fullscreen=no\nwidth   =  1000\t\nheight= 750\nscaling = integer");
    EXPECT_EQ(parsed.problems, std::vector<std::string>{});
    EXPECT_EQ(parsed.settings, WindowOnly(kEverything));
    EXPECT_EQ(ParseSettings("").settings, Settings{});
}

// Each cause of trouble: what is applied, what each line that does not read
// says, and the file the game saves as it closes (kEverything merged in), which
// keeps every line the game does not own as it stands.
struct CauseCase {
    const char* name;
    std::string text;
    Settings applied;
    std::vector<std::string> problems;
    std::string saved;
};

void PrintTo(const CauseCase& row, std::ostream* os) { *os << row.name; }

const KeyText kRight = ExtendedKey(keycode::kRight);

const CauseCase kCauses[] = {
    {"a_typo_beside_the_runs",
     "[window]\nwidht = 800\nheight = 600\n\n[runs]\nkeep = no\n",
     {{}, false, {}},
     {"line 2, \"widht = 800\": unknown setting in [window]; the line is left out",
      "line 3, \"height = 600\": height without width; the line is left out"},
     "[window]\nwidht = 800\nheight = 750\nfullscreen = no\nwidth = 1000\nscaling = integer\n\n[runs]\nkeep = no\n"},
    {"a_bad_value_of_the_game's",
     "[window]\nfullscreen = maybe\nscaling = nearest\n",
     {{std::nullopt, std::nullopt, Scaling::Nearest}, std::nullopt, {}},
     {"line 2, \"fullscreen = maybe\": fullscreen must be yes or no; the line is left out"},
     "[window]\nfullscreen = no\nscaling = integer\nwidth = 1000\nheight = 750\n"},
    // Names are matched exactly, as on the command line.
    {"a_palette_misspelt",
     "[window]\npalette = Red-Green\n",
     {},
     {"line 2, \"palette = Red-Green\": palette must be game, red-green, blue-yellow or high-contrast; the line "
      "is left out"},
     "[window]\npalette = Red-Green\nfullscreen = no\nwidth = 1000\nheight = 750\nscaling = integer\n"},
    {"bad_values_of_the_player's",
     "[runs]\nkeep = sometimes\n[window]\nwidth = 1e3\nheight = -750\n",
     {},
     {"line 2, \"keep = sometimes\": keep must be yes or no; the line is left out",
      "line 4, \"width = 1e3\": width must be a whole number from 120 to 16384; the line is left out",
      "line 5, \"height = -750\": height must be a whole number from 120 to 16384; the line is left out"},
     "[runs]\nkeep = sometimes\n[window]\nwidth = 1000\nheight = 750\nfullscreen = no\nscaling = integer\n"},
    {"an_unknown_section",
     "[sound]\nvolume = 11\n\n[window]\nscaling = nearest\n",
     {{std::nullopt, std::nullopt, Scaling::Nearest}, std::nullopt, {}},
     {"line 1, \"[sound]\": unknown section; its lines are left out"},
     "[sound]\nvolume = 11\n\n[window]\nscaling = integer\nfullscreen = no\nwidth = 1000\nheight = 750\n"},
    {"comments_and_blank_lines",
     "# mine\n\n; also mine\n[window]\n# too big here\nfullscreen = yes\n  # and after\n\n[keys]\n",
     {{true, std::nullopt, std::nullopt}, std::nullopt, {}},
     {},
     "# mine\n\n; also mine\n[window]\n# too big here\nfullscreen = no\nwidth = 1000\nheight = 750\n"
     "scaling = integer\n  # and after\n\n[keys]\n"},
    {"a_key_line_that_does_not_read",
     "[keys]\nFly = W\nRight = D",
     {{}, std::nullopt, {{PlaceNamed("D"), kRight}}},
     {"line 2, \"Fly = W\": unknown key \"Fly\" (a game key is named as in key scripts, or by what it does: "
      "Walk left, Walk right, Jump, Stance or Blast); the line is left out"},
     "[keys]\nFly = W\nRight = D\n\n" + kWritten},
    {"crlf_line_ends",
     "[window]\r\nfullscreen = yes\r\n# mine\r\n[keys]\r\nRight = D\r\n",
     {{true, std::nullopt, std::nullopt}, std::nullopt, {{PlaceNamed("D"), kRight}}},
     {},
     "[window]\r\nfullscreen = no\r\nwidth = 1000\r\nheight = 750\r\nscaling = integer\r\n# mine\r\n[keys]\r\n"
     "Right = D\r\n"},
    {"a_line_without_an_equals_sign",
     "[window]\nfullscreen yes\n",
     {},
     {"line 2, \"fullscreen yes\": not NAME = VALUE; the line is left out"},
     "[window]\nfullscreen yes\nfullscreen = no\nwidth = 1000\nheight = 750\nscaling = integer\n"},
    // The first line of a setting is the one that counts, and the game's.
    {"a_setting_twice",
     "[window]\nscaling = nearest\nscaling = sharp\n[window]\nscaling = oops\n",
     {{std::nullopt, std::nullopt, Scaling::Nearest}, std::nullopt, {}},
     {"line 3, \"scaling = sharp\": scaling is set on line 2 already; the line is left out",
      "line 5, \"scaling = oops\": scaling is set on line 2 already; the line is left out"},
     "[window]\nscaling = integer\nscaling = sharp\nfullscreen = no\nwidth = 1000\nheight = 750\n[window]\n"
     "scaling = oops\n"},
    {"settings_in_the_wrong_place",
     "fullscreen = yes\n[window]\nkeep = no\n[runs]\nscaling = sharp\n",
     {},
     {"line 1, \"fullscreen = yes\": a setting outside a section; the line is left out",
      "line 3, \"keep = no\": unknown setting in [window]; the line is left out",
      "line 5, \"scaling = sharp\": unknown setting in [runs]; the line is left out"},
     "fullscreen = yes\n[window]\nkeep = no\nfullscreen = no\nwidth = 1000\nheight = 750\nscaling = integer\n"
     "[runs]\nscaling = sharp\n"},
    // What a warning shows of the file cannot reach the terminal as a command.
    {"control_bytes",
     "[so\x1b[31mund]\n[window]\nco\x07lour = 1\n",
     {},
     {"line 1, \"[so\\x1b[31mund]\": unknown section; its lines are left out",
      "line 3, \"co\\x07lour = 1\": unknown setting in [window]; the line is left out"},
     "[so\x1b[31mund]\n[window]\nco\x07lour = 1\nfullscreen = no\nwidth = 1000\nheight = 750\nscaling = integer\n"},
    {"binary_junk",
     "\x89PNG\r\n\0\x01\xff junk"s,
     {},
     {"line 1, \"\\x89PNG\": not NAME = VALUE; the line is left out",
      "line 2, \"\\x00\\x01\\xff junk\": not NAME = VALUE; the line is left out"},
     "\x89PNG\r\n\0\x01\xff junk\r\n\r\n"s +
         "[window]\r\nfullscreen = no\r\nwidth = 1000\r\nheight = 750\r\nscaling = integer\r\n"},
};

class SettingsCauses : public ::testing::TestWithParam<CauseCase> {};

TEST_P(SettingsCauses, ApplyWhatReadsWarnOfTheRestAndKeepIt) {
    const CauseCase& row = GetParam();
    const ParsedSettings parsed = ParseSettings(row.text);
    EXPECT_EQ(parsed.settings, row.applied);
    EXPECT_EQ(parsed.problems, row.problems);
    Settings closing = parsed.settings;
    closing.window = kEverything;
    EXPECT_EQ(MergeSettings(row.text, closing), row.saved);
    // What the game saves it reads back as it wrote it, the player's settings as they were.
    EXPECT_EQ(ParseSettings(row.saved).settings, closing);
    // And a file merged with what it says itself is the file, but for the game's own lines.
    EXPECT_EQ(ParseSettings(MergeSettings(row.text, parsed.settings)).problems, row.problems);
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsCauses, ::testing::ValuesIn(kCauses),
                         [](const ::testing::TestParamInfo<CauseCase>& row) {
                             std::string name = row.param.name;
                             std::replace(name.begin(), name.end(), '\'', '_');
                             return name;
                         });

// The player's own keys: each line read alone, the bad ones left out with their
// line, the rest of the file read whatever its other sections say.
TEST(ParseSettings, KeyLinesReadOneByOne) {
    const KeyText right = ExtendedKey(keycode::kRight), space = OrdinaryKey(keycode::kSpace);
    const std::string place =
        " (keys are named by where they are on a US keyboard: A, 1, Space, Semicolon, Up, "
        "Keypad8 ...); the line is left out";
    struct Case {
        const char* text;
        KeyMap keys;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"[keys]\nRight = D\n", {{PlaceNamed("D"), right}}, {}},
        // Names in any case, single characters as they are, chr:N, blanks around the equals sign.
        {"[keys]\nright=d\n  P = q \t\nchr:16 = keypad0\nspace = Semicolon\n",
         {{PlaceNamed("D"), right},
          {PlaceNamed("Q"), OrdinaryKey('P')},
          {PlaceNamed("Keypad0"), OrdinaryKey(16)},
          {PlaceNamed("Semicolon"), space}},
         {}},
        // A game key on several places; the arrow's own place moved to another key.
        {"[keys]\nRight = D\nRight = L\nSpace = Up\n",
         {{PlaceNamed("D"), right}, {PlaceNamed("L"), right}, {PlaceNamed("Up"), space}},
         {}},
        {"[keys]\nRight = D\nRight = Dee\nLeft D\nLeft = D\nchr:0 = A\n = B\nEsc = Shift\nSpace = Keypad0\n",
         {{PlaceNamed("D"), right}, {PlaceNamed("Keypad0"), space}},
         {"line 3, \"Right = Dee\": no key is named \"Dee\"" + place,
          "line 4, \"Left D\": not GAME KEY = PLACE, as in Right = D; the line is left out",
          "line 5, \"Left = D\": D types Right already; the line is left out",
          "line 6, \"chr:0 = A\": chr:0 is out of range (1-255); the line is left out",
          "line 7, \"= B\": unknown key \"\"; the line is left out",
          "line 8, \"Esc = Shift\": no key is named \"Shift\"" + place}},
        // The keys hold whatever the other sections say; the line numbers count the whole file.
        {"[window]\nfullscreen = maybe\n[keys]\nRight = D\n[sound]\nSpace = A\n[keys]\nUp = W\n",
         {{PlaceNamed("D"), right}, {PlaceNamed("W"), ExtendedKey(keycode::kUp)}},
         {"line 2, \"fullscreen = maybe\": fullscreen must be yes or no; the line is left out",
          "line 5, \"[sound]\": unknown section; its lines are left out"}},
        {"[keys]\nRi\x1bght = D\n",
         {},
         {"line 2, \"Ri\\x1bght = D\": unknown key \"Ri\\x1bght\"; the line is left out"}},
    };
    for (const Case& c : cases) {
        const ParsedSettings parsed = ParseSettings(c.text);
        EXPECT_EQ(parsed.settings.keys, c.keys) << c.text;
        EXPECT_EQ(parsed.problems, c.problems) << c.text;
    }
}

TEST(ParseSettings, TheRunsSectionSaysWhetherGamesAreKept) {
    for (const char* keep : {"yes", "no"}) {
        const std::string text = "[runs]\nkeep = " + std::string(keep) + "\n";
        const ParsedSettings parsed = ParseSettings(text);
        EXPECT_EQ(parsed.problems, std::vector<std::string>{}) << text;
        EXPECT_EQ(parsed.settings.keepRuns, keep[0] == 'y') << text;
        // The player's: the game writes it back as it stands, whatever it holds.
        Settings changed = WindowOnly(kEverything);
        EXPECT_EQ(MergeSettings(text, changed), text + "\n" + kWritten);
    }
    EXPECT_EQ(ParseSettings(kWritten).settings.keepRuns, std::nullopt);
}

}  // namespace

// The keys given in the menu take the line of their place, or come after the
// last key line of the first [keys] section, or in a section of their own;
// every other line stays as it stood.
TEST(MergeSettings, WritesTheKeysGivenInTheMenuAmongThePlayersOwn) {
    const KeyMap given{{PlaceNamed("W"), ExtendedKey(keycode::kUp)}, {PlaceNamed("PadA"), ExtendedKey(keycode::kDown)}};
    struct Case {
        std::string standing, merged;
    };
    const Case cases[] = {
        {"", "[keys]\nUp = W\nDown = PadA\n"},
        {"# mine", "# mine\n\n[keys]\nUp = W\nDown = PadA\n"},
        {"[keys]\nRight = D\n; note\n\n[runs]\nkeep = no\n",
         "[keys]\nRight = D\nUp = W\nDown = PadA\n; note\n\n[runs]\nkeep = no\n"},
        {"[keys]\r\nSpace = W\r\nJump = Q\r\n", "[keys]\r\nUp = W\r\nJump = Q\r\nDown = PadA\r\n"},
        {"[keys]\nBlast   =  padA", "[keys]\nDown = PadA\nUp = W\n"},
        {"[keys]\nnot a key line\n[keys]\nLeft = A\n",
         "[keys]\nnot a key line\nUp = W\nDown = PadA\n[keys]\nLeft = A\n"},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.window.assignedKeys = given;
        EXPECT_EQ(MergeSettings(c.standing, settings), c.merged) << c.standing;
        const KeyMap read = ParseSettings(c.merged).settings.keys;
        for (const MovedKey& key : given) EXPECT_NE(std::find(read.begin(), read.end(), key), read.end()) << c.merged;
    }
}
