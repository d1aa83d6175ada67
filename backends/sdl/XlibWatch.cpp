#include "backends/sdl/XlibWatch.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

// libX11 comes with SDL and is reached by name: the program does not link it.

namespace {

std::atomic<bool> lost{false};

// Only a window or a drawable gone means the window is: other errors some
// request may draw now and then are harmless.
int OnError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) lost = true;
    return 0;
}

// Xlib calls the display's exit handler next, which returns as well where set.
int OnIOError(Display*) {
    lost = true;
    return 0;
}

void OnIOExit(Display*, void*) { lost = true; }

template <typename Function>
Function Find(const char* name) {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

}  // namespace

void WatchXErrors() {
    if (auto set = Find<decltype(&XSetErrorHandler)>("XSetErrorHandler")) set(OnError);
    if (auto set = Find<decltype(&XSetIOErrorHandler)>("XSetIOErrorHandler")) set(OnIOError);
}

void SurviveCutConnection(Uint32 windowId) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    if (auto set = Find<decltype(&XSetIOErrorExitHandler)>("XSetIOErrorExitHandler")) {
        set(info.info.x11.display, OnIOExit, nullptr);
    }
}

bool WindowLost() { return lost; }
