#pragma once
// The SDL2 window as a backend: real-time pacing, the screen shown as it is drawn,
// and the keys typed into the window.
#include "window/Window.h"

// A WindowOpener.
Result<std::unique_ptr<Window>> OpenSdlWindow(const WindowSettings& settings, const Screen& screen,
                                              WindowCallbacks callbacks);
