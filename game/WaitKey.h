#pragma once

// Waits for any key and throws it away.
void WaitKey();
