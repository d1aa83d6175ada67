#pragma once

// Briefing, images, scenery and start position for every stage; never returns.
[[noreturn]] void StageLoop();

// The stage is won: the box is dead and a long jump moved after that, in stage 1.
bool StageWon();

// Clears the screen, moves on to stage 2 and shows the win messages.
void WinSequence();
