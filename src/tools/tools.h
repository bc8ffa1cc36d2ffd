// The canvas, the tool dispatcher and the freehand and shape tools (erase, scribble, line,
// rectangle, filled rectangle, circle, filled circle).
#pragma once

#include <cstdint>

#include "base/screen_geometry.h"
#include "state/state.h"

// The canvas rectangle of page 0, both ends included.
constexpr BoxRect Canvas{CanvasLeft, CanvasRight, CanvasTop, CanvasBottom};

bool InCanvas(int16_t x, int16_t y);  // strict: 208 < x < 608 and 25 < y < 265
void ConfineToCanvas();               // the pointer's range to the canvas
// A sum in the program's 16 bits, wrapping as it did.
int16_t Add16(int a, int b);
void RunTool();                       // runs CurrentTool once from the press in MouseState
int16_t PixelDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FinishTool();

void RunEraser();
void RunScribble();
void RunLineOrRectangle();  // LineTool, RectangleTool, FilledRectangleTool
void RunCircle();           // CircleTool, FilledCircleTool
