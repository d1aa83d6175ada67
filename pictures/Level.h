#pragma once

// Draws the ledges and the box on the empty screen: the stage's collision map.
void DrawLevel();
