#pragma once
// A window destroyed from outside (xdotool windowclose) shows as X errors on the
// requests that follow, and a cut connection (xdotool windowkill, the X server
// gone) as a fatal I/O error. Xlib's own handlers print a dump and exit at once,
// before SDL reports anything; these mark the window lost instead, so that the
// run can end at its next look at the events, with its outputs written.
#include <SDL.h>

// Before SDL starts: it keeps the handlers it finds, passes errors on to them
// and puts them back when it quits.
void WatchXErrors();

// A cut connection ends the process even so, unless its display has an exit
// handler that returns (libX11 1.7 and later); this sets one for the display of
// the window with this id.
void SurviveCutConnection(Uint32 windowId);

bool WindowLost();
