// The fixed geometry of the program's screen, in one place for every layer: the adapter's pages,
// the canvas the depth map is painted on, and the dot field the stereogram generator draws. Plain
// constants, no state, so the lowest folders and the stereogram engine may include it.
#pragma once

#include <cstdint>

// The EGA high-resolution mode: two pages of 640 x 350 colour indices, rows top first.
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 350;
constexpr int PageCount = 2;

// The canvas on page 0 that holds the depth map and that a drawing file stores: x 208..608,
// y 25..265, both ends included, 401 x 241 pixels.
constexpr int16_t CanvasLeft = 208;
constexpr int16_t CanvasRight = 608;
constexpr int16_t CanvasTop = 25;
constexpr int16_t CanvasBottom = 265;
constexpr int CanvasColumns = CanvasRight - CanvasLeft + 1;
constexpr int CanvasRows = CanvasBottom - CanvasTop + 1;

// The stereogram's dot field on page 1: one PatternWidth-square tile of random dots in
// HorizontalRepeats + 1 by VerticalRepeats + 1 places.
constexpr int16_t PatternWidth = 80;
constexpr int16_t HorizontalRepeats = 5;
constexpr int16_t VerticalRepeats = 2;
constexpr int FieldColumns = PatternWidth * (HorizontalRepeats + 1);
constexpr int FieldRows = PatternWidth * (VerticalRepeats + 1);

// The field's origin, the pixel just above and left of its first dot: the screen's centre
// (319, 174) less half the field, (79, 54). The generator works it out from the screen it finds
// at run time (FieldOriginX, FieldOriginY); on the program's one screen that is this point.
struct ScreenPoint {
    int16_t X = 0, Y = 0;
};
constexpr ScreenPoint FieldOrigin{(ScreenWidth - 1) / 2 - FieldColumns / 2,
                                  (ScreenHeight - 1) / 2 - FieldRows / 2};
static_assert(FieldOrigin.X == 79 && FieldOrigin.Y == 54);
static_assert(CanvasColumns == 401 && CanvasRows == 241);
