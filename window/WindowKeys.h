#pragma once
// How the window's key events become the keys the game reads. The window layer
// turns its own events into these neutral ones, so the mapping is plain code.
#include <string>
#include <vector>

#include "screen/Keyboard.h"
#include "window/KeyPlaces.h"
#include "window/Watch.h"

// clang-format off
// The keys that matter to the game by where they are, whatever they type.
enum class WindowKey {
    Other,   // a key that types text, or one the game has no use for
    Letter,  // A to Z under the current layout; only Ctrl+letter reads it (Ctrl+S is the window's own)
    Up, Down, Left, Right, PageUp, PageDown, Home, End, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Enter, Backspace, Tab,
    PrintScreen,  // the window's own: it saves a screenshot, the game never sees it
    Pause,        // the runner's: it pauses the game
    // The keys of ".", "-" and "=" or "+" by what the layout puts on them, as
    // letters are, and the keypad's - and +; and the number row's 0 by its
    // place, which a layout may give another character unshifted: only with
    // Ctrl are they read here; without, what they type is the game's.
    Period, Minus, Equals, Zero,
    // The keypad keys that move with Num Lock off; keypad 5 moves nothing, so it is Other.
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod,
};
// clang-format on

struct WindowEvent {
    enum class Kind { KeyDown, Text };
    Kind kind = Kind::KeyDown;
    // KeyDown: which key, its letter ('a' to 'z') for WindowKey::Letter, and the modifiers held.
    WindowKey key = WindowKey::Other;
    char letter = 0;
    int place = kNoPlace;  // where the key is, for the player's key map
    bool ctrl = false;
    bool alt = false;
    bool repeat = false;  // an auto-repeat of a held key
    // Text: what the press typed, UTF-8.
    std::string text;
};

// The runner's keys, which the game never sees: Ctrl+Z, Ctrl+Y, Pause or Ctrl+P,
// Ctrl+. (period), Ctrl+-, Ctrl+= and Ctrl+0. Held, all but the pause repeat.
enum class RunnerKey { TakeBack, Redo, Pause, Step, Slower, Faster, NormalSpeed };

struct WindowInput {
    std::vector<KeyText> keys;
    bool toggleFullScreen = false;      // Alt+Enter was pressed an odd number of times
    int screenshots = 0;                // Print Screen and Ctrl+S presses
    std::vector<RunnerKey> runnerKeys;  // in the order pressed
    std::vector<WatchAsk> watchAsks;    // while a run is watched, in the order asked
};

// One batch is everything the window had waiting at once: a key sends its typed
// text, if any, right after its key-down, within the same batch. A press without
// Ctrl or Alt at a place the map names types the map's key, and its text is
// dropped; with them, the key keeps what it does, so shortcuts stay where the
// layout puts them. F1 is the menu's (window/Menu.h): the game never sees it.
WindowInput MapWindowEvents(const std::vector<WindowEvent>& batch, const KeyMap& keyMap = {});

// The same batch while a run is watched: no key is the game's. Space (as its
// text, so a gamepad's A too), Pause and Ctrl+P play or pause, Left and Right
// go a key back and on, Home and End to the start and the end, Enter takes
// over and Esc closes; Ctrl+. and the speed keys are the runner's still, and
// the window's own keys its own, but for Ctrl+Z and Ctrl+Y, which do nothing.
WindowInput MapWatchEvents(const std::vector<WindowEvent>& batch);
