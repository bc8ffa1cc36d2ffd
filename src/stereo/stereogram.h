// The stereogram generator: a random dot field on page 1, then the depth pass over the canvas.
#pragma once

#include <cstdint>

// PatternWidth, the repeats and the field's origin on the program's screen.
#include "base/screen_geometry.h"

// The field's origin as the generator works it out from the screen in use: the screen's centre
// (CenterX, CenterY) less half the field. On the program's screen it is FieldOrigin, (79, 54).
int16_t FieldOriginX();
int16_t FieldOriginY();

// Expects page 1 active, visible and cleared, the pointer hidden, the viewport the whole screen;
// leaves colour 15 and page 0 active.
void GenerateStereogram();
