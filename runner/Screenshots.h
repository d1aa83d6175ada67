#pragma once
// The screenshot key's pictures: the screen as --screenshot saves it, with the
// run so far, in $XDG_DATA_HOME/zoklad/screenshots under the time it was taken.
#include <string>
#include <string_view>

#include "screen/Screen.h"

// Saves the screen and the run that led to it under a name no other file has,
// and returns its path. Throws std::runtime_error when it cannot.
std::string SaveScreenshot(const Screen& screen, std::string_view run);
