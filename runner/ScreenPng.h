#pragma once
// The screen as a PNG image, for --screenshot.
#include <string>

#include "screen/Screen.h"

// The PNG file's bytes. Throws std::runtime_error if the encoder fails.
std::string ScreenPng(const Screen& screen);
