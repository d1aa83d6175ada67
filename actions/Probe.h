#pragma once
// Pixel probes, how the hero finds walls and ground: any colour but black is
// solid, and so is everything off the screen, which reads −1. Each counts a float
// from its first value to its last inclusive; the caller works the last out once.

bool SolidInColumn(float column, float firstRow, float lastRow);
bool SolidInRow(float row, float firstColumn, float lastColumn);
