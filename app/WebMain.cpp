// Zok Lad in the browser: the game, run by the page.
#include "game/Game.h"
#include "game/GameState.h"
#include "app/WebRun.h"

int main() { RunInPage({PlayGame, GameVariables, ResetGameState}); }
