#pragma once
// The game in a window: its title names the keys while the title page is up,
// and a game played live may be followed by another.
#include <functional>

#include "runner/Run.h"
#include "screen/Platform.h"
#include "window/Window.h"

// What the runner does between the games of one window.
struct WindowGames {
    std::function<void(const RunOutcome& outcome)> ended;  // as each game ends, before another is offered
    std::function<void()> restarted;  // as another starts, from a fresh start (ResetPlatform) of its own
};

// With `again`, a game the game itself ended (Esc in play, a fatal fall) is
// followed by an offer of another, from a fresh start; the outcome is that of
// the last game.
RunOutcome PlayInWindow(Window& window, const Game& game, bool again, const WindowGames& games);
