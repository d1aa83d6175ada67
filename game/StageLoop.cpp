#include "game/StageLoop.h"

#include "game/GameState.h"
#include "game/PlayLoop.h"
#include "pictures/HeroImages.h"
#include "pictures/Level.h"
#include "screen/Services.h"

namespace {

constexpr float kStartX = 20, kStartY = 20;

void Briefing() {
    if (stage == 1 && briefed == 0) {
        // The title page has just cleared the screen.
        PrintLine("BRIEF");
        PrintLine("KILL THE BOX, THEN ZOK JUMP TO SAFETY!!!1!1!!");
        briefed = 1;
        WaitKey();
    } else if (stage == 2 && briefed == 0) {
        ClearScreen();
        PrintLine("BRIEF");
        briefed = 1;
        WaitKey();
    }
}

}  // namespace

void StageLoop() {
    for (;;) {
        Briefing();
        BuildImages(strideLeftImg, strideRightImg, blankImg, tumbleImg, standLeftImg, standRightImg, blastImg);
        DrawLevel();
        // Not drawn yet: the first command or its gravity step shows the hero.
        heroX = kStartX;
        heroY = kStartY;
        PlayLoop();
    }
}

bool StageWon() { return escaped == 1 && boxKilled == 1 && stage == 1; }

void WinSequence() {
    ClearScreen();
    stage = 2;
    briefed = 0;
    PrintLine("YOU SUCK!!!1!");
    PrintLine("AND WIN!!11!");
    WaitKey();
}
