/*
 * Builds blocking key waits on ReadKey.
 */
#include "WaitKey.h"

#include "Services.h"

KeyText NextKey() {
    KeyText key;
    do {
        key = ReadKey();
    } while (key.empty());
    // Never empty, so callers may use back().
    return key;
}

void WaitKey() { NextKey(); }
