// PNG pictures of pages: colour indices turned into the default EGA palette.
#pragma once

#include <cstdint>
#include <string>

#include "disk/careful_file.h"

// The 16 colours of the default EGA palette as RGB.
extern const uint8_t EgaPalette[16][3];

// Writes width x height colour indices (rows top first) as a PNG, each pixel scale x scale,
// through the careful writer: the picture appears complete or not at all, and what kinds of
// output are taken besides an ordinary file is the caller's. Returns false on any failure, with
// the system's reason in *reason when given.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     int scale = 1, FileKinds kinds = FileKinds::OrdinaryOnly,
                     std::string* reason = nullptr);
