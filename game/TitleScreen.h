#pragma once

// The title page: banner, prompt and disclaimer, then a key and a clear screen.
void TitleScreen();
