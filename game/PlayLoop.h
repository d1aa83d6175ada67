#pragma once

// Box check, win check, one key, its command and gravity, pass after pass; returns
// only after the win sequence.
void PlayLoop();
