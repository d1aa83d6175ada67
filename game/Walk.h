#pragma once
// The hero's own moves: five-pixel walks, and gravity after every command.

enum class WalkResult { Walked, Refused };

// A walk refused by its wall probe draws nothing and changes nothing; the play
// loop then skips the gravity step.
WalkResult WalkLeft();
WalkResult WalkRight();

// Drops the hero until something is under his feet; a drop of 169 pixels or more
// plays the death scene, waits for a key and ends the program.
void ApplyGravity();
