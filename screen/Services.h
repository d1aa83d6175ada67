#pragma once
// The screen and keyboard services the game is written against. They act on the
// one screen of the run and on whichever backend runs it.
#include <string_view>

#include "screen/ImageArray.h"
#include "screen/Keyboard.h"
#include "screen/Screen.h"

void SetScreenMode();
void SetTextColour(int colour);
void PrintLine(std::string_view text);
void ClearScreen();

void DrawLine(float x1, float y1, float x2, float y2, int colour);
void SetPixel(float x, float y, int colour);
void DrawCircle(float cx, float cy, float radius, int colour);
void SetCircleAspect(float aspect);
void Fill(float x, float y, int colour);
void Capture(float x1, float y1, float x2, float y2, ImageArray& image);
void Stamp(float x, float y, const ImageArray& image, StampAction action);
int ReadPixel(float x, float y);

// Never waits for a key: "" when none is waiting, else the oldest one.
KeyText ReadKey();

// Polls ReadKey until a key comes, and returns it.
KeyText NextKey();

// Waits for any key and throws it away. The game calls it only on its text
// screens; when the key will come typed ahead, the backend may hold the screen
// up a while first, so that a replay can be watched.
void WaitKey();

// The game's only pacing: `count` iterations of an empty counting loop.
void Delay(float count);

// Ends the game at once, with exit status 0.
[[noreturn]] void EndProgram();
