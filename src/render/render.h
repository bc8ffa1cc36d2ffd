// The companion's renderers: a drawing file's stereogram as Process draws it, a grey depth picture
// turned into a drawing file, a drawing file as a picture, and the generator's rule on a depth map
// of any size. quorvantis-render is RenderMain (render/command_line.h) around these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "render/png_rows.h"
#include "stereo/stereogram.h"
#include "tools/tools.h"

// The canvas of page 0 that a drawing file holds: 401 x 241 from (208, 25).
constexpr int CanvasWidth = Canvas.X2 - Canvas.X1 + 1;
constexpr int CanvasHeight = Canvas.Y2 - Canvas.Y1 + 1;
constexpr int16_t CanvasX = Canvas.X1;
constexpr int16_t CanvasY = Canvas.Y1;

// The dot field's origin on page 1 as the generator places it on the 640 x 350 screen: the
// screen's centre (319, 174) less half the field, (79, 54).
constexpr int16_t FieldX = (ScreenWidth - 1) / 2 - PatternWidth * (HorizontalRepeats + 1) / 2;
constexpr int16_t FieldY = (ScreenHeight - 1) / 2 - PatternWidth * (VerticalRepeats + 1) / 2;

// The part of page 1 that --crop keeps: the dot field (x 80..559, y 55..294) and the two guide
// marks above it (279..281 and 359..361, y 46..48). Nothing outside it is ever drawn but colour 0.
constexpr int16_t CropLeft = FieldX + 1;
constexpr int16_t CropRight = FieldX + PatternWidth * (HorizontalRepeats + 1);
constexpr int16_t CropTop = FieldY - 8;
constexpr int16_t CropBottom = FieldY + PatternWidth * (VerticalRepeats + 1);
static_assert(CropLeft == 80 && CropRight == 559 && CropTop == 46 && CropBottom == 294);

constexpr int MaxScale = 16;

// The largest depth picture read: each side (render/png_rows.h), and the pixel count of one read
// whole (decode); the commands that stream their rows have no such count.
constexpr int MaxPictureSide = MaxPngSide;
constexpr long MaxPicturePixels = 16L * 1024 * 1024;

// A grey picture, one byte a pixel (0 black .. 255 white), rows top first.
struct GreyPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

// Canvas colours, CanvasWidth x CanvasHeight colour indices, rows top first.
using CanvasPixels = std::vector<uint8_t>;

// Enters the 640 x 350 mode with the program's own start-up of graphics (which also sets the
// screen geometry the generator reads); false when the machine refuses.
bool OpenRenderGraphics();

// The canvas colour of a grey level of a depth picture: 0 stays the background; 1..255 fall in 8
// equal bands onto colours 15 (farthest) down to 8 (nearest).
uint8_t DepthColor(uint8_t grey);

// Reads a PNG of any colour type and depth whole as 8-bit grey, through the row reader
// (PngRowForm::Grey8), at most MaxPicturePixels. False with a message on any failure; picture is
// left as it was.
bool ReadGreyPng(const std::string& path, GreyPicture& picture, std::string& error);

// The window shows the 640 x 350 page at the 4:3 shape of the monitors of the time, 640 x 480, so
// a screen pixel is 480/350 (48/35) as tall as it is wide.
constexpr int ShapedScreenHeight = ScreenWidth * 3 / 4;
static_assert(ShapedScreenHeight == 480);

// The shape a depth picture is fitted to: the canvas as the window shows it (a round picture loads
// round), or each canvas pixel taken as square like the picture's own.
enum class DepthFit { Screen, SquarePixels };

// The picture fitted into the canvas with its aspect kept and centred, each canvas pixel taking
// the grey under its centre (nearest neighbour), mapped through DepthColor; the margins are 0.
// With DepthFit::Screen the fitted W' x H' canvas pixels show the picture's W x H shape at 4:3:
// W' / (H' * 480 / 350) = W / H, rounded to whole pixels.
CanvasPixels DepthCanvas(const GreyPicture& picture, DepthFit fit = DepthFit::Screen);

// The same fit a row at a time, for a picture read row by row: its FitW x FitH canvas pixels from
// (Left, Top), fitted row y showing the picture's row SourceRow (rising with y) and fitted column
// x its column (2x + 1) W / (2 FitW).
struct DepthFitBox {
    long Width = 0, Height = 0;  // the picture's
    long FitW = 0, FitH = 0, Left = 0, Top = 0;
};
DepthFitBox FitDepthPicture(int width, int height, DepthFit fit);
long DepthFitSourceRow(const DepthFitBox& box, long y);
// Fitted row y of the canvas from the picture's row that it shows (Width greys).
void FitDepthRow(const DepthFitBox& box, long y, const uint8_t* greys, CanvasPixels& canvas);

// Between canvas colours and the drawing file's image block, through the graphics layer exactly
// as Save captures and Load puts the canvas. Expects graphics mode; uses page 0.
ImageBlock CanvasToBlock(const CanvasPixels& canvas);
CanvasPixels BlockToCanvas(const ImageBlock& block);

// Process on a drawing: the block on the canvas of page 0, page 1 active, visible and cleared,
// the random source seeded, GenerateStereogram. The picture is then PagePixels(1).
void DrawStereogram(const ImageBlock& drawing, uint32_t seed);

// The generator's rule without the canvas, on a map of canvas colours of any size (0 the
// background, a colour A > 0 shifts by 16 - A): one random 80 x 80 tile drawn as GenerateStereogram
// draws it, repeated over a field 80 x ceil((W - 1) / 80) + 80 wide and 80 x ceil((H - 1) / 80)
// high, then the same right-to-left sweep with map pixel (x, y) targeting field column x, row y
// (column and row 0 lie just outside the field, as the origin does on page 1). On the 401 x 241
// canvas this is exactly the field of page 1. Colours 0 and 15, rows top first.
//
// Each row of the field is swept by one row of the map alone, so the field is made a row at a
// time, in time linear in its pixels, with memory of one row.
struct MapStereogramRows {
    int MapWidth = 0, MapHeight = 0;
    int Width = 0, Height = 0;                      // the field's
    int NextRow = 0;                                // rows of the field made so far
    uint8_t Tile[PatternWidth][PatternWidth] = {};  // the tile's colours, [row][column]
    std::vector<uint8_t> Row;                       // the origin's column, then the field's row
    // The sweep's latest write to each residue class of 80 columns, overall and by colour: when
    // it was made (a count of the writes, over all rows, from 1) and the colour written.
    int64_t Swept = 0;
    int64_t LatestAt[PatternWidth] = {};
    uint8_t Latest[PatternWidth] = {};
    int64_t LevelAt[PatternWidth][16] = {};
    uint8_t Level[PatternWidth][16] = {};
};
void BeginMapStereogram(MapStereogramRows& rows, int width, int height, uint32_t seed);
// The field's next row, top first: Width colours, valid until the next call. colors is the map's
// row that sweeps it, width colours: for field row y (0 the top) map row y + 1, or nullptr once
// the map has no such row.
const uint8_t* NextMapStereogramRow(MapStereogramRows& rows, const uint8_t* colors);

// The whole field at once, rows top first.
struct StereoField {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};
StereoField MapStereogram(const std::vector<uint8_t>& colors, int width, int height, uint32_t seed);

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
