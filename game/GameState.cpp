/*
 * Holds the globals shared across the game and their common reset.
 */
#include "game/GameState.h"

float stage, briefed, heroX, heroY, boxKilled, escaped, stance, facing;
ImageArray strideLeftImg, strideRightImg, blankImg, tumbleImg, standLeftImg, standRightImg, blastImg;

// The poses are blanked too, so BuildImages must refill them before any stamp.
void ResetGameState() {
    stage = briefed = heroX = heroY = boxKilled = escaped = stance = facing = 0;
    for (ImageArray* image :
         {&strideLeftImg, &strideRightImg, &blankImg, &tumbleImg, &standLeftImg, &standRightImg, &blastImg}) {
        *image = ImageArray{};
    }
}
