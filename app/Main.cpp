// Zok Lad: the game, run by the runner in a window or headless.
#include "app/HeroIcon.h"
#include "game/Game.h"
#include "game/GameState.h"
#include "runner/Run.h"
#include "runner/StopSignals.h"
#ifdef ZOKLAD_WINDOW
#include "runner/WindowModule.h"
#endif

namespace {

// The window's icon, at one of the sizes the desktop's are drawn at.
WindowIcon WindowPicture() {
    constexpr int kSide = 64;
    return {kSide, HeroIcon(kSide)};
}

}  // namespace

int main(int argc, char** argv) {
    EndOnStopSignals();
#ifdef ZOKLAD_WINDOW
    constexpr WindowOpener kWindow = OpenWindowModule;
#else
    constexpr WindowOpener kWindow = nullptr;  // built without a window: headless only
#endif
    return RunGame(argc, argv, {{PlayGame, GameVariables, ResetGameState}, WindowPicture}, kWindow);
}
