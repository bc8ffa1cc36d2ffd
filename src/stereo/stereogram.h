// The stereogram generator: a random dot field on page 1, then the depth pass over the canvas.
#pragma once

#include <cstdint>

constexpr int16_t PatternWidth = 80;
constexpr int16_t HorizontalRepeats = 5;
constexpr int16_t VerticalRepeats = 2;

int16_t FieldOriginX();  // 79
int16_t FieldOriginY();  // 54

// Expects page 1 active, visible and cleared, the pointer hidden, the viewport the whole screen;
// leaves colour 15 and page 0 active.
void GenerateStereogram();
