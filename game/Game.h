#pragma once
// The whole game as the program's main sees it.
#include <string>
#include <utility>
#include <vector>

// The title page, then the stages until Esc or a fatal fall end the program.
[[noreturn]] void PlayGame();

// The game's variables by name, for whatever reports the state at the end.
std::vector<std::pair<std::string, float>> GameVariables();
