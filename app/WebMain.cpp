// Zok Lad in the browser: the game, run by the page.
#include "app/WebRun.h"
#include "game/Game.h"
#include "game/GameState.h"

int main() { RunInPage({PlayGame, GameVariables, ResetGameState}); }
