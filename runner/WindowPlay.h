#pragma once
// The game in a window: its title names the keys while the title page is up,
// moves may be taken back, and a game played live may be followed by another.
#include <functional>

#include "runs/RunSession.h"
#include "screen/Platform.h"
#include "window/Window.h"

// A game from its start, `typedAhead` typed ahead, played through `session`
// (the window's Ctrl+Z and Ctrl+Y go to it). With `again`, a game the game
// itself ended (Esc in play, a fatal fall) is followed by an offer of another,
// a game of its own. `ended` hears of each as it ends, before another is
// offered; the outcome is the last game's.
RunOutcome PlayInWindow(Window& window, RunSession& session, bool again, TypedAhead typedAhead,
                        const std::function<void(const RunOutcome& outcome)>& ended);
