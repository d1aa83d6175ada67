#pragma once
// The screen as a PNG image, for --screenshot and the screenshot key, carrying
// the run that led to it.
#include <string>
#include <string_view>

#include "screen/Screen.h"

// The keyword of the compressed text chunk (zTXt) that holds the run.
inline constexpr const char* kRunChunkKeyword = "zoklad-run";

// The PNG file's bytes: the screen's pixels, and `run` in its chunk unless it is
// empty. Throws std::runtime_error if the encoder fails.
std::string ScreenPng(const Screen& screen, std::string_view run);
