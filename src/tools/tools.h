// The tool dispatcher and the freehand and shape tools (erase, scribble, line, rectangle, filled
// rectangle, circle, filled circle).
#pragma once

#include <cstdint>

// The canvas and what every tool shares.
#include "tools/canvas.h"

void RunTool();  // runs CurrentTool once from the press in MouseState
int16_t PixelDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

void RunEraser();
void RunScribble();
void RunLineOrRectangle();  // LineTool, RectangleTool, FilledRectangleTool
void RunCircle();           // CircleTool, FilledCircleTool
