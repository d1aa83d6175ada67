#pragma once
#include "Keyboard.h"

// Polls ReadKey until a key comes, and returns it.
KeyText NextKey();

// Waits for any key and throws it away.
void WaitKey();
