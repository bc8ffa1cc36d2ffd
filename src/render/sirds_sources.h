// What the sirds command reads besides its options, for the commands built on it (the animation):
// the depth picture of an input and the texture tile of --pattern, read as sirds reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/png_rows.h"

// The input as depth, whole: each pixel's depth (a drawing's colours as depth levels, a PNG's
// greys from 0 far to 1 near), rows top first. A pixel is PixelTall times as tall as wide (a
// drawing as the screen shows it).
struct DepthPicture {
    int Width = 0, Height = 0;
    double PixelTall = 1;
    std::vector<float> Depth;
};

// Reads the input ("-" too), a drawing file or a PNG told by its content, as sirds reads it a row
// at a time. "" or the failure, naming the input.
std::string ReadDepthPicture(const std::string& name, DepthPicture& picture);

// A texture tile in 8-bit colour, laid over black where it is transparent, with its distinct
// colours in the order they first appear (top row first) when there are no more than 256.
struct TextureTile {
    int Width = 0, Height = 0;
    std::vector<PngColor> Pixels;
    std::vector<PngColor> Colors;  // empty: more than 256
    std::vector<uint8_t> Index;    // each pixel's entry in Colors
};

// Reads the tile of --pattern, any PNG; with guide marks their black and white join its colours.
// "" or the failure.
std::string ReadTextureTile(const std::string& name, bool guideMarks, TextureTile& tile);

// The first `colors` entries of the engine's palette (SirdsPalette).
std::vector<PngColor> EnginePalette(int colors);
