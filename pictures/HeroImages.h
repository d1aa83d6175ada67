#pragma once
#include "screen/ImageArray.h"
#include "screen/Screen.h"

// Draws the hero's six poses and captures each, and the empty rectangle, into the
// seven buffers; leaves the screen cleared.
void BuildImages(ImageArray& strideLeftImg, ImageArray& strideRightImg, ImageArray& blankImg, ImageArray& tumbleImg,
                 ImageArray& standLeftImg, ImageArray& standRightImg, ImageArray& blastImg);

// Stamps a pose with its top-left corner at (x − 5, y − 5), so the figure covers
// columns x − 5 to x + 5 and rows y − 5 to y + 20. AND with blankImg erases the
// rectangle, scenery and all; XOR draws a pose.
void StampHero(float x, float y, const ImageArray& image, StampAction action);
