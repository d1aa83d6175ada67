#pragma once
// The keys, each described once: the game's, with the gamepad's buttons that
// press them, and the window's and the page's own, which the game never sees.
// --help, the manual's CONTROLS, the README's tables and the hints in the
// window's title (the title page's, a watch's) are all made from these (tools/HelpPages.cpp makes the
// manual's and the README's). The texts are in the markup of runner/HelpMarkup.h.
#include <span>
#include <string>
#include <string_view>

#include "screen/Keyboard.h"

// Keys that do one thing.
struct KeyHelp {
    std::string_view keys{};        // "Left, Right": each named as the player sees it
    std::string_view alternates{};  // other keys that type the same, such as "K, M"
    std::string_view gamepad{};     // the buttons that press it
    std::string_view help{};        // one line, lower case and without a full stop
    // The manual's paragraph, in the lines of the manual's source; empty when it
    // is the help's line as a sentence.
    std::string_view manual{};
    std::string_view hint{};  // what the title page's hint says of it, if anything
};

std::span<const KeyHelp> GameKeys();

// The game keys by what they do as well as by their keys: the settings file's
// [keys] lines take either name, and the page shows the action's.
struct GameKeyAction {
    std::string_view key;     // as key scripts name it: "Left"
    std::string_view action;  // "Walk left"
    // What it types: an extended key's scan code, or 0 for the ordinary `character`.
    int scanCode = 0;
    char character = 0;
};
KeyText GameKeyText(const GameKeyAction& key);
std::span<const GameKeyAction> GameKeyActions();
// "Walk left, Walk right, Jump, Stance or Blast".
std::string GameKeyActionNames();

// The window's and the page's keys, and the line that comes before them.
std::span<const KeyHelp> WindowKeys();
inline constexpr std::string_view kWindowKeysIntro =
    "These keys are the window's and the page's; the game never sees them:";

// The keys of a run watched, and the line that comes before them.
std::span<const KeyHelp> WatchKeys();
inline constexpr std::string_view kWatchKeysIntro =
    "A run given to a window with `--keys-file` or `--keys` is watched: the title\n"
    "says so, with the key and the game's time, and at the run's end the window stays\n"
    "on its last screen until Esc. While watching, these keys are the watch's and the\n"
    "game sees none; the window's keys work as in play, but for Ctrl+Z and Ctrl+Y:";

// The hint the window's title gives while the title page is up.
std::string TitlePageHint();
// The hint the window's title gives while a watch is paused or at its end.
std::string WatchHint();
