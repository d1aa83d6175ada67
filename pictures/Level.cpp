#include "pictures/Level.h"

#include "screen/Services.h"

namespace {

constexpr int kLedge = 8;
constexpr int kBox = 10;

// One line a row, the row counted as a float from first to last inclusive.
void DrawLedge(float firstRow, float lastRow, float left, float right) {
    for (float v = firstRow; v <= lastRow; v += 1) DrawLine(left, v, right, v, kLedge);
}

}  // namespace

void DrawLevel() {
    // The top ledge's two pieces go row by row together.
    for (float v = 91; v <= 94; v += 1) {
        DrawLine(1, v, 50, v, kLedge);
        DrawLine(70, v, 150, v, kLedge);
    }
    DrawLedge(151, 154, 50, 175);  // the box ledge

    // The box: its outline, then a fill bounded by the outline's own colour.
    DrawLine(165, 149, 165, 132, kBox);
    DrawLine(165, 132, 175, 132, kBox);
    DrawLine(175, 132, 175, 149, kBox);
    DrawLine(175, 149, 165, 149, kBox);
    Fill(166, 141, kBox);

    DrawLedge(121, 124, 180, 200);  // upper step
    DrawLedge(421, 424, 1, 500);    // floor
    DrawLedge(221, 224, 220, 400);  // middle ledge
    DrawLedge(181, 184, 180, 200);  // lower step
}
