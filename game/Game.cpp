/*
 * Joins the title page and the stage loop over the shared globals.
 */
#include "game/Game.h"

#include "game/GameState.h"
#include "game/StageLoop.h"
#include "game/TitleScreen.h"

void PlayGame() {
    // Sets stage to 1, which the first briefing needs.
    TitleScreen();
    StageLoop();
}

std::vector<std::pair<std::string, float>> GameVariables() {
    return {{"stage", stage},         {"briefed", briefed}, {"heroX", heroX},   {"heroY", heroY},
            {"boxKilled", boxKilled}, {"escaped", escaped}, {"stance", stance}, {"facing", facing}};
}
