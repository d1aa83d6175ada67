// The window as a loadable module: the program finds the opener under this name.
#include "backends/sdl/SdlWindow.h"

extern "C" {
extern const WindowOpener zoklad_window_opener;
const WindowOpener zoklad_window_opener = OpenSdlWindow;
}
