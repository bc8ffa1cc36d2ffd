// What the sirds command reads besides its options, for the commands built on it (the animation):
// the depth picture of an input and the texture tile of --pattern, read as sirds reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/png_rows.h"

// The input as depth: a value a pixel and the depth each value stands for (a drawing's colours,
// or a PNG's 16-bit greys). A pixel is PixelTall times as tall as wide (a drawing as the screen
// shows it).
struct DepthSource {
    int Width = 0, Height = 0;
    double PixelTall = 1;
    std::vector<uint16_t> Values;
    std::vector<float> Depth;
};

// Reads the whole input once ("-" too), then tells a drawing file from a PNG by its content. ""
// or the failure, naming the input.
std::string ReadDepthSource(const std::string& name, DepthSource& source);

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
