// The SDL window as a loadable module (zoklad-sdl.so): the program's loader
// (runner/WindowModule.h) finds its opener under this name.
#include "backends/sdl/SdlWindow.h"

extern "C" {
extern const WindowOpener zoklad_window_opener;
const WindowOpener zoklad_window_opener = OpenSdlWindow;
}
