/*
 * Holds the keys of the game, of its window and of watching a run as constant tables, and hands
 * them out as spans or boiled down to one-line hints. The help-page tool walks the same spans in
 * table order to make the manual's entries and the README's rows, so a new wording here reaches
 * those pages when they are made again. That tool reads the texts as markup and makes no page at
 * all if one fails to parse or holds a character beyond ASCII that it has no roff name for. Only
 * kGameKeyActions carries key codes; the other tables are text alone.
 */
#include "window/Controls.h"

#include <vector>

#include "messages/Messages.h"
#include "screen/KeyCodes.h"

namespace {

// clang-format off
constexpr KeyHelp kGameKeys[] = {
    {.keys = "any key", .gamepad = "any mapped button",
     .help = "leaves the title page, a briefing, the win screen and the death scene"},
    {.keys = "Left, Right", .alternates = "K, M", .gamepad = "d-pad or left stick",
     .help = "walk five pixels; a wall beside the hero refuses the walk", .hint = "arrows walk"},
    {.keys = "Up", .alternates = "H", .gamepad = "B, d-pad or stick up",
     .help = "jump the way the hero last walked: short in stance 0, long in stance 1", .hint = "Up jumps"},
    {.keys = "Down", .alternates = "P", .gamepad = "X or Y, d-pad or stick down",
     .help = "toggle the stance", .hint = "Down changes stance"},
    {.keys = "Space", .gamepad = "A",
     .help = "blast: small in stance 0, large in stance 1",
     .manual = "Blast: a small red one in stance 0, a large red and light-blue one in stance 1.",
     .hint = "Space blasts"},
    {.keys = "Esc", .gamepad = "Back",
     .help = "end the game at once in play; any key elsewhere",
     .manual = "End the game at once in play; on the title page, the briefings, the win screen and the death\n"
               "scene it counts as any key.",
     .hint = "Esc quits"},
    {.keys = "Enter", .gamepad = "Start",
     .help = "nothing in play; any key elsewhere",
     .manual = "Does nothing in play; on the title page, the briefings, the win screen and the death scene it\n"
               "counts as any key."},
};

// Designated initializers must keep the order in which KeyHelp declares its fields: keys,
// alternates, gamepad, help, manual, hint. Keys that share a row are parted by exactly a comma and
// one space, since the help-page tool splits there: "Ctrl+-, Ctrl+=" becomes two bold names with a
// roman comma between. A line break inside a manual text starts a new line of the roff source.
constexpr KeyHelp kWindowKeys[] = {
    {.keys = "F1", .help = "the menu, over the game frozen where it is; Esc goes back to it",
     .manual = "Open the menu over the game, frozen where it stands: full screen, scaling, speed and palette,\n"
               "which change at once; your keys, each given the key or the gamepad's button pressed next;\n"
               "the runs kept, newest first, with their dates, outcomes, keys and times, Enter watching one;\n"
               "and the keys of the game and of the window.\n"
               "Up and Down choose, Left, Right and Enter change; Esc closes it and the game goes on as if\n"
               "nothing had happened.\n"
               "The settings are written to the settings file as the game closes, the keys given among its\n"
               "`[keys]`.",
     .hint = "F1 menu"},
    {.keys = "Alt+Enter", .help = "full screen or window", .manual = "Toggle full screen."},
    {.keys = "Print Screen, Ctrl+S",
     .help = "save the screen as a PNG (with its run inside) to `~/.local/share/zoklad/screenshots/`",
     .manual = "Save a screenshot, as `--screenshot` would, with the run so far inside, print its path and show\n"
               "it in the window's title for five seconds, and over the top of the picture for a few.\n"
               "Ctrl+S is there for desktops that keep Print Screen for themselves."},
    {.keys = "Ctrl+Z", .help = "take back the last key the game read (held, on back)",
     .manual = "Take back the last key the game read: the game starts again, replays every key it had read but\n"
               "that one at once, unseen, and waits exactly where it stood before it.\n"
               "Held, it goes on back.\n"
               "Keys typed and not yet read are dropped."},
    {.keys = "Ctrl+Y", .help = "play a key taken back again",
     .manual = "Play a key taken back again, until another key is played."},
    {.keys = "Pause, Ctrl+P", .help = "freeze the game's clock, until pressed again",
     .manual = "Pause the game at once, within a walk, a jump or a blast, and the title says so, as does a\n"
               "notice over the picture for a few seconds; pressed again,\n"
               "the game goes on from there with nothing caught up.\n"
               "Keys typed meanwhile wait their turn."},
    {.keys = "Ctrl+.", .help = "while paused, step the game to its next pause",
     .manual = "While paused, run the game on to its next pause, and stop there again."},
    {.keys = "Ctrl+-, Ctrl+=", .help = "halve and double the speed",
     .manual = "Halve and double the speed, from 0.01 to 100; the title and a notice over the picture\n"
               "show it a moment."},
    {.keys = "Ctrl+0", .help = "back to speed 1",
     .manual = "Run at speed 1 again, whatever the speed was; the title and a notice show it a moment."},
};
// A row names its key by scan code or, where that is 0, by the character after it, as Space does.
// The manual lists the actions in this order: "Walk left, Walk right, Jump, Stance or Blast."
constexpr GameKeyAction kGameKeyActions[] = {
    {"Left", "Walk left", keycode::kLeft},  {"Right", "Walk right", keycode::kRight}, {"Up", "Jump", keycode::kUp},
    {"Down", "Stance", keycode::kDown},     {"Space", "Blast", 0, ' '},
};

// A gamepad text given here would reach the manual but not the README, whose table for these keys
// has no column for it. "the pointer" is no key, yet it is set in bold like one.
constexpr KeyHelp kWatchKeys[] = {
    {.keys = "Space, Pause, Ctrl+P", .help = "play or pause the run; at its end, play it again from the start",
     .hint = "Space plays"},
    {.keys = "Left, Right", .help = "one key back or on, and pause there",
     .manual = "Go one key back or on, and pause there: the picture is the game's as `--at` leaves it."},
    {.keys = "Home, End", .help = "go to the run's start or its end",
     .manual = "Go to the run's start, playing on if the run played, or to its end."},
    {.keys = "the pointer", .help = "show the timeline; click or drag on it to go there",
     .manual = "Moved, it shows the timeline over the bottom of the picture (paused, it is always shown):\n"
               "where the run stands, a mark at each text screen, the keys around the moment, and under the\n"
               "pointer a small picture of that moment with its key and time.\n"
               "A click or a drag on it goes there."},
    {.keys = "Enter", .help = "play on from here as the player; the rest of the run is dropped",
     .manual = "Play on from here as the player: the rest of the run is dropped, and the game is kept as a run\n"
               "of its own whose header names the run it came from and the key it left at.",
     .hint = "Enter plays on"},
    {.keys = "Esc", .help = "close the window", .hint = "Esc closes"},
};
// clang-format on

std::string Hint(std::span<const KeyHelp> keys) {
    // Joins the hints in table order and passes over rows without one. The comma goes in only once
    // something is there, so skipped rows leave no stray separators: kWatchKeys gives "Space
    // plays, Enter plays on, Esc closes".
    std::string hint;
    for (const KeyHelp& key : keys) {
        if (key.hint.empty()) continue;
        if (!hint.empty()) hint += ", ";
        hint += key.hint;
    }
    return hint;
}

}  // namespace

// The spans point into constexpr arrays at namespace scope, so they stay valid for the whole run
// and the caller owns nothing.
std::span<const KeyHelp> GameKeys() { return kGameKeys; }

std::span<const GameKeyAction> GameKeyActions() { return kGameKeyActions; }

KeyText GameKeyText(const GameKeyAction& key) {
    // Left has a scan code and goes to ExtendedKey; Blast has 0 there and goes to OrdinaryKey with
    // ' '. A row with neither would pass for an ordinary key, so each needs one of the two.
    return key.scanCode != 0 ? ExtendedKey(key.scanCode) : OrdinaryKey(key.character);
}

std::string GameKeyActionNames() {
    std::vector<std::string_view> names;
    // The views point at the table's own action names, so nothing is copied before Listed makes
    // the text.
    for (const GameKeyAction& key : kGameKeyActions) names.push_back(key.action);
    return Listed(names, "or");
}

std::span<const KeyHelp> WindowKeys() { return kWindowKeys; }

std::span<const KeyHelp> WatchKeys() { return kWatchKeys; }

// The comma between is put in unasked, so both tables must keep at least one hint. Among the
// window's keys only F1 has one, which makes the end of the line "Esc quits, F1 menu".
std::string TitlePageHint() { return Hint(kGameKeys) + ", " + Hint(kWindowKeys); }

std::string WatchHint() { return Hint(kWatchKeys); }
