#pragma once
// How many times as fast the game runs, as --speed and the page's #speed= give it.
#include <string_view>

#include "messages/Result.h"

// A decimal number, with an exponent if need be ("2", "0.5", "1e-2"), from 0.01
// to 100: slower or faster than that is no longer a game, and the pauses'
// arithmetic stays far from overflow. No sign, no blanks, no hexadecimal, no
// infinity. The failure reads on from the name of what gave it, as in
// `--speed needs a number from 0.01 to 100 (such as 2 or 0.5), not "0x10"`.
Result<double> ParseSpeed(std::string_view text);

// Ctrl+- and Ctrl+= halve and double the speed, and the page's control sets it:
// the nearest speed within --speed's range.
double ClampedSpeed(double asked);
