#pragma once
// Screenshots: the screen as a PNG carrying the run that led to it, as
// --screenshot writes it, and the screenshot key's pictures, kept in
// $XDG_DATA_HOME/zoklad/screenshots under the time they were taken.
#include <string>
#include <string_view>

#include "messages/Result.h"
#include "screen/Screen.h"

// The PNG's bytes, with `run` in its zoklad-run chunk unless it is empty.
Result<std::string> ScreenshotPng(const Screen& screen, std::string_view run);

// Saves the screen and the run that led to it under a name no other file has,
// and gives its path, or one line saying why it cannot.
Result<std::string> SaveScreenshot(const Screen& screen, std::string_view run);
