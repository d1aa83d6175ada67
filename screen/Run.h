#pragma once
// The runner: reads the command line, opens the window or runs headless, plays
// the game and writes what the run was asked to record.
#include <string>
#include <utility>
#include <vector>

// The game's variables as name and value, for --state.
using StateFields = std::vector<std::pair<std::string, float>>;

struct Game {
    void (*play)();          // runs until the program ends
    StateFields (*state)();  // the game's variables at the end
};

// The program's exit status: 0 at every end of the game, 1 without a display
// (or when a screen operation is refused), 2 for bad input.
int RunGame(int argc, char** argv, const Game& game);
