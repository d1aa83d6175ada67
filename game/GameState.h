#pragma once
// The game's state: globals that live for the whole run, all single precision;
// flags hold 0 or 1. All start at 0.
#include "screen/ImageArray.h"

extern float stage;    // 1 or 2
extern float briefed;  // the current stage's briefing has been shown
extern float heroX;    // centre of the head in the upright poses
extern float heroY;
extern float boxKilled;  // never reset
extern float escaped;    // a long jump moved after the box died; never reset
extern float stance;     // 0 short jumps and small blast, 1 long jumps and large blast
extern float facing;     // 0 no walk yet, 1 left, 2 right

// The hero's poses, captured anew at every stage start and only stamped afterwards.
extern ImageArray strideLeftImg, strideRightImg, blankImg, tumbleImg, standLeftImg, standRightImg, blastImg;

// Back to the state of a fresh program start.
void ResetGameState();
