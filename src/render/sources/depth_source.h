// The depth of a stereogram's input, a row at a time: a drawing file as the screen shows it, or a
// grey picture (PNG or netpbm) of any size as its rows are read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/render.h"
#include "render/sources/picture_reader.h"

// The depth value z (0 the far plane .. 1 the near) the sirds command gives a colour of a drawing:
// 0 for the background, (16 - c) / 8 for colours 8..15 (colour 15 an eighth of the way, colour 8
// the near plane), as the program's rule spaces them, and 1 for colours 1..7.
float DrawingColorDepth(uint8_t color);

// The input as depth, a row at a time: a drawing's canvas, held whole (it is small), or a picture's
// rows read in turn as grey, 8 bits a value when the picture holds no more, else 16. A pixel is
// PixelTall times as tall as wide (a drawing as the screen shows it).
struct DepthSource {
    int Width = 0, Height = 0;
    double PixelTall = 1;
    bool Picture = false;  // a PNG or netpbm picture, read a row at a time; else a drawing
    CanvasPixels Canvas;
    float ColorDepth[256] = {};
    PictureRowReader Reader;
    std::vector<uint8_t> Grey8;
    std::vector<uint16_t> Grey16;
    std::vector<float> Row;  // the depth of row Held (a picture's made at the first row asked for)
    int Held = -1;
};

// Opens the input ("-" too) and tells a drawing file from a PNG or netpbm picture by its content: a
// drawing is read whole, a picture's header only. Nothing or the failure, naming the input.
Outcome BeginDepthSource(const std::string& name, DepthSource& source);

// For a picture: makes source.Grey8 (8-bit pictures) or source.Grey16 its row y as grey, reading
// the rows in turn up to it; y is never above the row asked for before. Nothing or the failure.
Outcome DepthSourcePictureRow(DepthSource& source, int y);

// Makes source.Row the depth of row y, which is never above the row asked for before: a picture's
// rows are read in turn up to it, its greys v taken as v / 255 or v / 65535. Nothing or the
// failure.
Outcome DepthSourceRow(DepthSource& source, int y);
