#pragma once
// Descriptors 0, 1 and 2 are always open. Started with one closed (as `>&-`
// does), the next file the program opened would take its number: standard
// output would become the display's connection, and the screenshot key would
// write its path into it.
#include "messages/Result.h"

// Opens each of them that is closed on /dev/null.
Status OpenStandardDescriptors();

// Whether descriptor `fd` was one of them, closed at the start: /dev/null
// stands in for it, and a file named by it (/dev/stdout with standard output
// closed) is not the file the player meant.
bool ClosedAtStart(int fd);
