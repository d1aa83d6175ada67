#pragma once
// What the screen shows, told to the page for assistive technology
// (backends/web/access.js).
#include "runs/ScreenText.h"

void PageShowScreenText(const ScreenText& text);
