#pragma once
// The jump arcs: 50 small steps up a straight diagonal, short in stance 0 and long
// in stance 1. The way down is the play loop's gravity.
#include "screen/ImageArray.h"

void JumpLeft(float& heroX, float& heroY, const float& stance, float& escaped, const float& boxKilled,
              const ImageArray& stepImg, const ImageArray& eraseImg, const ImageArray& standImg);
void JumpRight(float& heroX, float& heroY, const float& stance, float& escaped, const float& boxKilled,
               const ImageArray& stepImg, const ImageArray& eraseImg, const ImageArray& standImg);
