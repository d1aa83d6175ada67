#pragma once
// What a run leaves behind: the screen as a PNG, and text files (the state, a key script).
// Each is written to a temporary file beside its target and renamed over it, so a
// failed write leaves nothing half-written; a device or a pipe is written in place.
// Failures throw std::runtime_error.
#include <string>

#include "screen/Screen.h"

void WriteScreenshot(const std::string& path, const Screen& screen);

void WriteTextFile(const std::string& path, const std::string& text);
