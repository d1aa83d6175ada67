#pragma once
// The runner: reads the command line, opens the window or runs headless, plays
// the game and writes what the run was asked to record.
#include "runs/RunSession.h"
#include "window/Window.h"

struct Game : SessionGame {
    WindowIcon (*icon)();  // drawn only for a window
};

// The program's exit status: 0 at every end of the game (a stop signal during
// the game included), 1 without a display (or when a screen operation is
// refused, or a closed standard descriptor cannot be opened on /dev/null), 2 for
// bad input or a stop signal before the game began. `openWindow` is null in a
// build without a window.
int RunGame(int argc, char** argv, const Game& game, WindowOpener openWindow);
