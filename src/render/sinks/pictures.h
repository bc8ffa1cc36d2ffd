// Whole pictures written as the commands end: a picture of colour indices at a scale or at the
// screen's shape, and a grey depth picture.
#pragma once

#include <cstdint>
#include <string>

#include "render/failure.h"
#include "render/render.h"

// Writes the picture each pixel scale x scale, or with aspect at the screen's 4:3 shape: scale
// columns wide, its rows repeated by the nearest-row rule. Nothing, or its failure.
Outcome WriteShapedPicture(const std::string& path, const uint8_t* pixels, int width, int height,
                           int scale, bool aspect);

// Writes width x height greys (rows top first) as an 8-bit grey picture in format (by the output's
// name when FromName): a PNG with the dpi in its pHYs chunk, or a PGM, PPM or PAM. Nothing or the
// failure.
Outcome WriteGreyPicture(const std::string& output, PictureFormat format, double dpi,
                         const uint8_t* grey, int width, int height);
