#pragma once
// The window, loaded from its module only when a run asks for one.
#include "window/Window.h"

// A WindowOpener: loads the module that sits beside the program (or where it is
// installed) and opens the window from it.
Result<std::unique_ptr<Window>> OpenWindowModule(const WindowSettings& settings, const Screen& screen,
                                                 WindowCallbacks callbacks);
