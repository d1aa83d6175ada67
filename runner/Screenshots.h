#pragma once
// The screenshot key's pictures: the screen as --screenshot saves it, in
// $XDG_DATA_HOME/zoklad/screenshots under the time it was taken.
#include <ctime>
#include <string>

#include "screen/Screen.h"

// "zoklad-YYYYMMDD-HHMMSS.png" for the first try, then "-2", "-3" ... before the
// extension for the names already taken.
std::string ScreenshotFileName(const std::tm& time, int attempt);

// Saves the screen under a name no other file has, and returns its path. Throws
// std::runtime_error when it cannot.
std::string SaveScreenshot(const Screen& screen);
