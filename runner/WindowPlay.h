#pragma once
// The game in a window: its title names the keys while the title page is up,
// and a game played live may be followed by another.
#include "runner/Run.h"
#include "screen/Platform.h"
#include "window/Window.h"

// With `again`, a game the game itself ended (Esc in play, a fatal fall) is
// followed by an offer of another, from a fresh start; the outcome is that of
// the last game.
RunOutcome PlayInWindow(Window& window, const Game& game, bool again);
