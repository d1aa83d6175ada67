#pragma once
// How the window's key events become the keys the game reads. The window layer
// turns its own events into these neutral ones, so the mapping is plain code.
#include <string>
#include <vector>

#include "screen/Keyboard.h"

// clang-format off
// The keys that matter to the game by where they are, whatever they type.
enum class WindowKey {
    Other,   // a key that types text, or one the game has no use for
    Letter,  // A to Z under the current layout; only Ctrl+letter reads it (Ctrl+S is the window's own)
    Up, Down, Left, Right, PageUp, PageDown, Home, End, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Enter, Backspace, Tab,
    PrintScreen,  // the window's own: it saves a screenshot, the game never sees it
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
    bool ctrl = false;
    bool alt = false;
    bool repeat = false;  // an auto-repeat of a held key
    // Text: what the press typed, UTF-8.
    std::string text;
};

struct WindowInput {
    std::vector<KeyText> keys;
    bool toggleFullScreen = false;  // Alt+Enter was pressed an odd number of times
    int screenshots = 0;            // Print Screen and Ctrl+S presses
};

// One batch is everything the window had waiting at once: a keypad key sends its
// typed digit, if any, right after its key-down, within the same batch.
WindowInput MapWindowEvents(const std::vector<WindowEvent>& batch);
