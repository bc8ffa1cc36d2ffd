// What every part of the companion (quorvantis-render, render/cli/command_line.h) shares: the
// canvas and dot field of the program's pages, the pictures the commands pass between their
// sources, renderers and writers, and the rules that show a picture at the screen's shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/screen_geometry.h"
#include "gfx/graph.h"
#include "platform/png.h"  // PngColor
#include "stereo/stereogram.h"

// The canvas of page 0 that a drawing file holds and the dot field's origin on page 1 are the
// screen's (base/screen_geometry.h): CanvasLeft, CanvasTop, CanvasColumns x CanvasRows,
// FieldOrigin.

// The part of page 1 that --crop keeps: the dot field (x 80..559, y 55..294) and the two guide
// marks above it (279..281 and 359..361, y 46..48). Nothing outside it is ever drawn but colour 0.
constexpr int16_t CropLeft = FieldOrigin.X + 1;
constexpr int16_t CropRight = FieldOrigin.X + FieldColumns;
constexpr int16_t CropTop = FieldOrigin.Y - 8;
constexpr int16_t CropBottom = FieldOrigin.Y + FieldRows;
static_assert(CropLeft == 80 && CropRight == 559 && CropTop == 46 && CropBottom == 294);

constexpr int MaxScale = 16;

// The largest picture read: each side, and the pixel count of one read whole (a --pattern tile);
// the commands that stream their rows have no such count.
constexpr int MaxPictureSide = 20000;
constexpr long MaxPicturePixels = 16L * 1024 * 1024;

// The format a picture is written in: a PNG, or one of netpbm's (PBM black and white, PGM grey,
// PPM colour, PAM any of them). FromName: by the output's name, .pbm, .pgm, .ppm or .pam in any
// case, else a PNG.
enum class PictureFormat { FromName, Png, Pbm, Pgm, Ppm, Pam };

// A grey picture, one byte a pixel (0 black .. 255 white), rows top first.
struct GreyPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

// Canvas colours, CanvasColumns x CanvasRows colour indices, rows top first.
using CanvasPixels = std::vector<uint8_t>;

// The window shows the 640 x 350 page at the 4:3 shape of the monitors of the time, 640 x 480, so
// a screen pixel is 480/350 (48/35) as tall as it is wide.
constexpr int ShapedScreenHeight = ScreenWidth * 3 / 4;
static_assert(ShapedScreenHeight == 480);

// ---- Pictures at the screen's shape ----

// The rows of a picture `height` rows high at scale K shown at the screen's 4:3 shape:
// round(height * K * 480 / 350). The whole screen, 350 rows, becomes exactly 480 * K.
int ScreenShapedRows(int height, int scale);

// The place of `from` places (columns or rows) that output place i of `to` shows, by nearest
// neighbour: the one under its middle, floor((2i + 1) from / (2 to)).
int NearestSourceIndex(int64_t i, int64_t from, int64_t to);

// The source row that row y of such a picture of `rows` rows shows, the nearest-row rule:
// NearestSourceIndex(y, height, rows). The whole screen's rows are taken from the machines' shared
// rule for the page at 4:3 (PageRowForPictureRow), so a picture of the page made here is row for
// row one the machines make of it.
int SourceRowForPictureRow(int y, int rows, int height);

// The largest picture built at the screen's shape, in pixels: it is built whole before it is
// written, one byte a pixel.
constexpr long MaxShapedPixels = 1L << 28;

// Colour indices width x height, each pixel made scale columns wide (so stereogram dots keep their
// exact spacing) and ScreenShapedRows(height, scale) rows by the nearest-row rule. Empty (Width 0)
// when that would be more than MaxShapedPixels.
struct IndexedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};
IndexedPicture ScreenShapedPicture(const uint8_t* pixels, int width, int height, int scale);

// The time of day in hundredths of a second since midnight: the seed when none is given.
uint32_t TimeOfDaySeed();
