// pair: a stereo pair of a 3D model or of a depth map with a picture of its scene, side by side
// for parallel viewing, swapped for crossed eyes, or one red and cyan anaglyph. A point of depth z
// is s(z) = (1 - mu z) E / (2 - mu z) pixels further right in the right view than in the left,
// the separation the stereogram engine gives it.
#pragma once

#include <cstdint>

#include "render/failure.h"
#include "render/options.h"

// The pair of Files[0] into Files[1]. Nothing, or its failure.
Outcome RunPair(const RenderOptions& options);

// A least-squares red and cyan anaglyph (Dubois's matrices, on linear light) of a pixel of the
// left view and one of the right, 8-bit sRGB each; or plain red from the left and green and blue
// from the right.
void AnaglyphPixel(const uint8_t* left, const uint8_t* right, bool leastSquares, uint8_t* out);
