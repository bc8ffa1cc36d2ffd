// stereo-map: the generator's rule straight on a grey depth picture of any size, the dot field
// grown to fit it.
#pragma once

#include "render/failure.h"
#include "render/options.h"

// The map's rows read as grey and the field made and written a row at a time, so memory does not
// grow with the map. The field is black and white, one bit a pixel, each pixel scale x scale, or
// with aspect scale columns wide and its rows at the screen's 4:3 shape. Nothing, or its failure.
Outcome RunStereoMap(const RenderOptions& options);
