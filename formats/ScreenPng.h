#pragma once
// The screen as a PNG image: its pixels in the game's colours, and nothing else.
#include <string>

#include "messages/Result.h"
#include "screen/Screen.h"

// The PNG file's bytes; a failure says the encoder failed.
Result<std::string> ScreenPng(const Screen& screen);
