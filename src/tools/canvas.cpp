// The canvas hit test, the pointer's range while a tool runs and the end of a tool.
#include "tools/canvas.h"

#include <cstdint>

#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "widgets/frames.h"

int16_t Add16(int a, int b) {
    return static_cast<int16_t>(a + b);
}

void ConfineToCanvas() {
    SetMouseXRange(Canvas.X1, Canvas.X2);
    SetMouseYRange(Canvas.Y1, Canvas.Y2);
}

void FreePointerRange() {
    SetMouseXRange(0, GetMaxX());
    SetMouseYRange(0, GetMaxY());
}

bool InCanvas(int16_t x, int16_t y) {
    return Canvas.X1 < x && x < Canvas.X2 && Canvas.Y1 < y && y < Canvas.Y2;
}

void FinishTool() {
    WaitRelease();
    FreePointerRange();
    ShowStatus("");
    ShowMouse();
}
