#pragma once
// A hang-up, Ctrl+C and SIGTERM end a run as closing the window does: the game
// stops where it is, and what the run was asked to record is written.

// For a headless run: from now on the three signals only ask the run to stop,
// which StopRequested then reports. A signal the program was started with
// ignored (as nohup does) stays ignored.
void CatchStopSignals();

// For a run in a window, whose library turns Ctrl+C and SIGTERM into a quit of
// its own: a hang-up is passed on as SIGTERM.
void HangUpAsTerminate();

bool StopRequested();
