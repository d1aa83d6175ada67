#pragma once

// The death scene where the fall stopped: the hero head-down, then with red streaks.
void FatalFall(const float& heroX, const float& heroY);
