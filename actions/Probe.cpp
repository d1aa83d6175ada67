/*
 * Walks a line of screen pixels, stopping at the first solid one.
 */
#include "actions/Probe.h"

#include "screen/Services.h"

bool SolidInColumn(float column, float firstRow, float lastRow) {
    for (float r = firstRow; r <= lastRow; r += 1) {
        if (ReadPixel(column, r) != 0) return true;
    }
    return false;
}

bool SolidInRow(float row, float firstColumn, float lastColumn) {
    for (float c = firstColumn; c <= lastColumn; c += 1) {
        if (ReadPixel(c, row) != 0) return true;
    }
    // An empty span, lastColumn below firstColumn, also counts as clear.
    return false;
}
