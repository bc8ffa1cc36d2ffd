// The companion's faithful renderers: a drawing file's stereogram as Process draws it, a grey depth
// picture turned into a drawing file as Load would show it, a drawing file's canvas as a picture,
// and the generator's rule on a depth map of any size. They run the program's own graphics layer
// and generator on the pages of the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "render/render.h"
#include "stereo/stereogram.h"

// Enters the 640 x 350 mode with the program's own start-up of graphics (which also sets the
// screen geometry the generator reads); false when the machine refuses.
bool OpenRenderGraphics();

// The canvas colour of a grey level of a depth picture: 0 stays the background; 1..255 fall in 8
// equal bands onto colours 15 (farthest) down to 8 (nearest).
uint8_t DepthColor(uint8_t grey);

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
