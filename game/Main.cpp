// Zok Lad: the title page, then the stages until Esc or a fatal fall.
#include "GameState.h"
#include "Run.h"
#include "StageLoop.h"
#include "TitleScreen.h"

namespace {

void Play() {
    TitleScreen();
    StageLoop();
}

StateFields State() {
    return {{"stage", stage},         {"briefed", briefed}, {"heroX", heroX},   {"heroY", heroY},
            {"boxKilled", boxKilled}, {"escaped", escaped}, {"stance", stance}, {"facing", facing}};
}

}  // namespace

int main(int argc, char** argv) { return RunGame(argc, argv, {Play, State}); }
