#pragma once
// What the game's side asks of the page around it (page.js): drawing the screen,
// waiting for keys and for a new game, and showing how a run went.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/Palette.h"
#include "screen/Screen.h"

void PageSetPalette(const Rgb* colours, int count);

// Puts the `changed` part of `pixels`, one palette index per pixel of the
// 640 × 480 screen, into the canvas; the browser shows it at its next frame.
void PageDraw(const std::uint8_t* pixels, const ScreenArea& changed);

// Sleeps until the page has had a key event, or a tap on one of its keys.
void PageAwaitKey();

void PageToggleFullScreen();

// The pause and the speed on the page's controls, and the page's title, which
// is `lastingTitle` again `lastingIn` after it differs.
void PageShowControls(bool paused, double speed, const std::string& title, const std::string& lastingTitle,
                      std::chrono::milliseconds lastingIn);
// What the page's speed control is set to, as text: the speed the player chose.
std::string PageSpeedControl();

// Something just done, shown a moment over the canvas.
void PageNotice(const std::string& notice);

// The game's state while it waits for a key; "" while it runs.
void PageShowState(const std::string& json);
// The run is over: its final state, or the reason it stopped when it failed.
void PageRunEnded(const std::string& json);
void PageRunFailed(const std::string& reason);
// Sleeps until the player asks for a new game.
void PageAwaitNewGame();

// The value of the address's #NAME= (as in #keys=...&check=...&speed=...), decoded, whole
// (a NUL in it included); none without one.
std::optional<std::string> PageLinkParameter(const char* name);
// One line about the address that the page shows the player, beside any
// shown before it.
void PageSay(const std::string& message);
// Whether a linked run holds to its recording (✓ / ✗), in one line of its own.
void PageVerdict(const std::string& line);
// The link to the run asked for: its run, and the check it ends with.
void PageShareReady(const std::string& run, const std::string& check);
