#pragma once
// What passes between the runner and a window, whichever library draws it. The
// program's main hands the runner a way to open one; a build without a window
// hands none. The window is mechanism only: what it has for the player, and the
// screenshots asked for, it hands to the runner, which decides what becomes of
// them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/Result.h"
#include "screen/Backend.h"
#include "screen/Screen.h"
#include "window/KeyPlaces.h"
#include "window/Menu.h"
#include "window/Palettes.h"
#include "window/Scaling.h"
#include "window/Watch.h"
#include "window/WindowKeys.h"

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

// What a window remembers between runs.
struct StoredSettings {
    std::optional<bool> fullScreen;
    std::optional<WindowSize> windowSize;  // the window's size when not full screen
    std::optional<Scaling> scaling;
    const DisplayPalette* palette = nullptr;  // one of DisplayPalettes(); none: not remembered
    // The keys given in the menu, for the settings file's [keys], in the order given.
    KeyMap assignedKeys{};
    bool operator==(const StoredSettings&) const = default;
};

// The picture the desktop shows for the window: `side` x `side` pixels in the
// screen's colours, row by row. None where `side` is 0.
struct WindowIcon {
    int side = 0;
    std::vector<std::uint8_t> colours;
};

// What the command line asked for; what it leaves open comes from what the last
// run left, or the defaults.
struct WindowSettings {
    std::optional<bool> fullScreen;  // default: full screen on the whole desktop
    int scale = 0;                   // window size factor; 0: remembered, or the largest that fits
    std::optional<Scaling> scaling;  // default: kDefaultScaling
    double speed = 1.0;              // the game runs this many times as fast
    StoredSettings remembered;       // as the last run left the window
    WindowIcon icon;
    KeyMap keys;  // the player's own keys, besides the usual ones
    // One of DisplayPalettes(); none: as remembered, or else the game's own.
    const DisplayPalette* palette = nullptr;
};

// What the window hands the runner as it happens. Any may be left empty, and
// what it would have been given is dropped.
struct WindowCallbacks {
    std::function<void(std::string_view message)> say;  // one line for the player
    // Print Screen or Ctrl+S: the screen as it stands. Returns a line for the
    // window's title, which it shows for a few seconds.
    std::function<std::string(const Screen& screen)> screenshot;
    // Ctrl+Z and Ctrl+Y, in the order pressed. True when they take the game
    // elsewhere: the runner starts it again as soon as the window hands back to
    // it, so the window drops what it holds of the game under way and waits no
    // longer.
    std::function<bool(const std::vector<RunnerKey>& takeBacksAndRedos)> move;
    // Ctrl+-, Ctrl+= or Ctrl+0: the speed asked for, and the speed to run at.
    std::function<double(double asked)> speed;
    // The runs kept, newest first, as the menu opens.
    std::function<std::vector<KeptRunItem>()> keptRuns{};
    // Enter on one of them in the menu: the window then ends the game under way
    // as if it were closed, and the runner watches the run in it.
    std::function<void(const std::string& path)> watchKept{};
};

class Window : public Backend {
public:
    // What the next run should start as, asked just before the window closes;
    // nothing when the window is gone and cannot tell.
    virtual std::optional<StoredSettings> Remembered() const = 0;
    // Shown in the window's title after the game's name until set again, such
    // as the keys that matter now; empty for none.
    virtual void SetHint(std::string_view hint) = 0;
    // Where the game is, such as its time: right after the game's name in the
    // title, which follows it as often as is worth it; empty for none.
    virtual void SetProgress(std::string_view progress) = 0;
    // A run watched (null: none, the keys are the game's): the window's keys
    // and pointer are the watch's from now on, handed to `run` as its asks
    // (MapWatchEvents), and the window shows it: paused or playing, its title,
    // and its timeline over the picture. `run` must outlive the watch.
    virtual void Watch(WatchedRun* run) = 0;
    // The game has ended. The window stays on its last screen, with `offer` as
    // its hint, until the player presses Enter (true: a new game is to start,
    // and the window shows it from its first picture on) or Esc, or closes the
    // window (false). Keys pressed before the call are no answer.
    virtual bool AwaitNewGame(std::string_view offer) = 0;
};

// Opens a window showing `screen`, or says in one clear line why it cannot.
using WindowOpener = Result<std::unique_ptr<Window>> (*)(const WindowSettings& settings, const Screen& screen,
                                                         WindowCallbacks callbacks);
