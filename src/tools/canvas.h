// The canvas and what every tool shares: its rectangle and hit test, the pointer's range while a
// tool runs, the program's 16-bit sums, and the end of a tool.
#pragma once

#include <cstdint>

#include "base/screen_geometry.h"
#include "state/state.h"

// The canvas rectangle of page 0, both ends included.
constexpr BoxRect Canvas{CanvasLeft, CanvasRight, CanvasTop, CanvasBottom};

bool InCanvas(int16_t x, int16_t y);  // strict: 208 < x < 608 and 25 < y < 265
void ConfineToCanvas();               // the pointer's range to the canvas
void FreePointerRange();              // the pointer's range back to the whole screen
// A sum in the program's 16 bits, wrapping as it did.
int16_t Add16(int a, int b);
// The end of a tool's press: waits for the release, frees the pointer, clears the status line and
// shows the pointer.
void FinishTool();
