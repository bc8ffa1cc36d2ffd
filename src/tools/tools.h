// The canvas, the tool dispatcher and the freehand and shape tools (erase, scribble, line,
// rectangle, filled rectangle, circle, filled circle).
#pragma once

#include <cstdint>

#include "state/state.h"

// x 208..608, y 25..265, both ends included: 401 x 241 pixels of page 0.
constexpr BoxRect Canvas{208, 608, 25, 265};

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
