#pragma once
#include "screen/ImageArray.h"

// Shows the blast pose and sends out the stance's rings around the top of the
// hero's head; each coloured band is wiped by a black pass of the same rings.
void Blast(const float& heroX, const float& heroY, const float& stance, const ImageArray& poseImg,
           const ImageArray& eraseImg);
