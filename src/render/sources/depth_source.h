// The depth of a stereogram's input, a row at a time: a drawing's canvas as the screen shows it,
// or a picture's rows as its reader (render/sources/depth_input.h) hands them over. Nothing here
// reads a file, so the print of the drawing on the screen takes the same rows a drawing file does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "render/failure.h"
#include "render/render.h"

// The depth value z (0 the far plane .. 1 the near) the sirds command gives a colour of a drawing:
// 0 for the background, (16 - c) / 8 for colours 8..15 (colour 15 an eighth of the way, colour 8
// the near plane), as the program's rule spaces them, and 1 for colours 1..7.
float DrawingColorDepth(uint8_t color);

// The input as depth, a row at a time: a drawing's canvas, held whole (it is small), or a picture's
// rows read in turn. A pixel is PixelTall times as tall as wide (a drawing as the screen shows it).
struct DepthSource {
    int Width = 0, Height = 0;
    double PixelTall = 1;
    bool Picture = false;  // a PNG or netpbm picture, read a row at a time; else a drawing
    bool Model = false;    // a 3D model's depth, rendered whole into Whole
    std::vector<float> Whole;
    CanvasPixels Canvas;
    float ColorDepth[256] = {};
    // A picture's: the depth of row y (never above the row read before) into Width values, and
    // after the last row used, the rest of the picture read and checked. Set by the reader.
    std::function<Outcome(int y, float* depth)> ReadPictureRow;
    std::function<Outcome()> FinishPicture;
    // An 8-bit picture's: its row y (never above the row read before) as the Width greys it
    // holds, for the pipeline to make depth on the threads that render it. Set by the reader for
    // pictures of no more than 8 bits only.
    std::function<Outcome(int y, uint8_t* grey)> ReadGreyRow;
    std::vector<float> Row;  // the depth of row Held
    int Held = -1;
};

// The depth source of a drawing's canvas (CanvasColumns x CanvasRows colours, as page 0 shows
// them), each colour's depth DrawingColorDepth, its pixels as tall as the screen shows them.
void CanvasDepthSource(CanvasPixels canvas, DepthSource& source);

// Makes source.Row the depth of row y, which is never above the row asked for before. Nothing or
// the failure.
Outcome DepthSourceRow(DepthSource& source, int y);

// After the last row used: a picture is read to its end, so one damaged after it is refused too.
// Nothing or the failure; nothing for a drawing.
Outcome FinishDepthSource(DepthSource& source);
