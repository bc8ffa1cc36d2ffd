// PNG pictures of pages: colour indices turned into the default EGA palette.
#pragma once

#include <cstdint>
#include <string>

// The 16 colours of the default EGA palette as RGB.
extern const uint8_t EgaPalette[16][3];

// Writes width x height colour indices (rows top first) as a PNG, each pixel scale x scale.
// The file appears complete or not at all: it is written under a temporary name in the same
// directory and renamed over the target. Returns false (and leaves no file) on any failure.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     int scale = 1);
