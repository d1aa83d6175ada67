#pragma once
// The menu F1 opens over the frozen game: the window's settings (full screen,
// scaling, speed, palette), the player's keys, the runs kept, and the keys of
// the game and of the window. This is what it holds and what a key does in
// it; the window applies what it changes at once and lays it over the picture
// (window/MenuOverlay.h). Up and Down choose a line, Left and Right change a
// setting, Enter changes it too, waits for the key or button to give a game
// key, or watches a run kept; Esc (or F1 again) closes it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window/KeyPlaces.h"
#include "window/Palettes.h"
#include "window/Scaling.h"
#include "window/WindowKeys.h"

// A run kept from an earlier game, as the menu lists it.
struct KeptRunItem {
    std::string path;  // what the runner is handed back when it is to be watched
    std::string date;  // "2027-01-02 17:45:52"
    // How the game went and its time, "won in 0:41.37", and its keys; none
    // where the run does not say, as runs kept before they did.
    std::optional<std::string> outcome;
    std::size_t keys = 0;
    bool operator==(const KeptRunItem&) const = default;
};

// What the menu changes, as the window has it.
struct MenuSettings {
    bool fullScreen = false;
    Scaling scaling = kDefaultScaling;
    double speed = 1;
    const DisplayPalette* palette = &GamePalette();
    KeyMap keys;  // the player's keys, those the menu assigns among them
    bool operator==(const MenuSettings&) const = default;
};

// The key that opens the menu and closes it again; the game never sees it
// from the keyboard.
bool IsMenuKey(const WindowEvent& event);

class Menu {
public:
    struct Line {
        enum class Kind { Heading, Setting, GameKey, KeptRun, Help };
        Kind kind;
        std::string text;
    };

    // What one event did besides changing Settings().
    struct Effect {
        bool closed = false;
        std::optional<MovedKey> assigned;  // a key the menu gave a game key, now in Settings().keys
        std::optional<std::string> watch;  // the path of a run kept, to be watched
    };

    Menu(MenuSettings settings, std::vector<KeptRunItem> runs);

    Effect Take(const WindowEvent& event);
    const MenuSettings& Settings() const { return settings_; }
    // The speed the window took when asked for Settings().speed.
    void SetSpeed(double speed);

    std::vector<Line> Lines() const;
    std::size_t Chosen() const { return chosen_; }
    // Waiting for the key or button to give the chosen game key.
    bool Assigning() const { return assigning_; }
    // One more with each change to what Lines, Chosen or Assigning give.
    std::uint64_t Version() const { return version_; }

private:
    enum class Row { FullScreen, Scaling, Speed, Palette, GameKey, KeptRun, Heading, Help };
    struct Place {
        Row row;
        std::size_t index = 0;  // which game key, run kept or line of help
    };

    void Move(int by);
    void Change(int by);
    Effect Assign(const WindowEvent& event);
    std::string Text(const Place& place) const;

    MenuSettings settings_;
    std::vector<KeptRunItem> runs_;
    std::vector<Place> places_;
    std::vector<std::string> help_;
    std::size_t chosen_ = 0;
    bool assigning_ = false;
    std::uint64_t version_ = 0;
};
