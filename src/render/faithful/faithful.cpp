// The companion's faithful renderers: stereograms of drawing files as Process draws them, depth
// pictures into drawing files, drawing files into pictures, and the generator's rule on maps of
// any size.
#include "render/faithful/faithful.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/adapter.h"
#include "state/screen_setup.h"
#include "state/state.h"
#include "stereo/random.h"
#include "stereo/stereogram.h"

// ---- Graphics mode and the canvas ----

bool OpenRenderGraphics() {
    return GraphActive() || EnterProgramGraphics();
}

ImageBlock CanvasToBlock(const CanvasPixels& canvas) {
    SetActivePage(0);
    for (int y = 0; y < CanvasRows; ++y) {
        for (int x = 0; x < CanvasColumns; ++x) {
            PutPixel(static_cast<int16_t>(CanvasLeft + x), static_cast<int16_t>(CanvasTop + y),
                     canvas[static_cast<size_t>(y) * CanvasColumns + x]);
        }
    }
    const int16_t right = CanvasLeft + CanvasColumns - 1;
    const int16_t bottom = CanvasTop + CanvasRows - 1;
    ImageBlock block(ImageSize(CanvasLeft, CanvasTop, right, bottom), 0);
    GetImage(CanvasLeft, CanvasTop, right, bottom, block);
    return block;
}

// The canvas rectangle of page 0, as colour indices.
static CanvasPixels CanvasOfPage0() {
    const uint8_t* page = PagePixels(0);
    CanvasPixels canvas(static_cast<size_t>(CanvasColumns) * CanvasRows);
    for (int y = 0; y < CanvasRows; ++y) {
        const uint8_t* row = page + static_cast<size_t>(CanvasTop + y) * ScreenWidth + CanvasLeft;
        std::copy(row, row + CanvasColumns, canvas.begin() + static_cast<long>(y) * CanvasColumns);
    }
    return canvas;
}

CanvasPixels BlockToCanvas(const ImageBlock& block) {
    SetActivePage(0);
    PutImage(CanvasLeft, CanvasTop, block, CopyPut);
    return CanvasOfPage0();
}

void DrawStereogram(const ImageBlock& drawing, uint32_t seed) {
    SetActivePage(0);
    PutImage(CanvasLeft, CanvasTop, drawing, CopyPut);
    // What the result view does before it calls the generator.
    SetActivePage(1);
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
    SetVisualPage(1);
    Randomize(seed);
    GenerateStereogram();
}

// ---- Depth pictures ----

uint8_t DepthColor(uint8_t grey) {
    if (grey == 0) return 0;
    return static_cast<uint8_t>(15 - (grey - 1) * 8 / 255);
}

DepthFitBox FitDepthPicture(int width, int height, DepthFit fit) {
    DepthFitBox box;
    const long w = box.Width = width, h = box.Height = height;
    if (w <= 0 || h <= 0) return box;
    // A canvas pixel as it is seen: pixelW wide and pixelH tall. On the screen that is 350 by
    // 480; taken as square, 1 by 1, the fit is the plain one of the picture's pixels.
    const long pixelW = fit == DepthFit::Screen ? ScreenHeight : 1;
    const long pixelH = fit == DepthFit::Screen ? ShapedScreenHeight : 1;
    // The fitted size, rounded to the nearest pixel and never empty: the picture fills the
    // canvas's width when, as seen, it is the wider of the two, else its height.
    box.FitW = CanvasColumns;
    box.FitH = CanvasRows;
    if (w * CanvasRows * pixelH >= h * CanvasColumns * pixelW) {
        box.FitH = std::max(1L, (2 * h * CanvasColumns * pixelW + w * pixelH) / (2 * w * pixelH));
    } else {
        box.FitW = std::max(1L, (2 * w * CanvasRows * pixelH + h * pixelW) / (2 * h * pixelW));
    }
    box.Left = (CanvasColumns - box.FitW) / 2;
    box.Top = (CanvasRows - box.FitH) / 2;
    return box;
}

long DepthFitSourceRow(const DepthFitBox& box, long y) {
    return NearestSourceIndex(y, box.Height, box.FitH);
}

void FitDepthRow(const DepthFitBox& box, long y, const uint8_t* greys, CanvasPixels& canvas) {
    uint8_t* row = &canvas[static_cast<size_t>((box.Top + y) * CanvasColumns + box.Left)];
    for (long x = 0; x < box.FitW; ++x)
        row[x] = DepthColor(greys[NearestSourceIndex(x, box.Width, box.FitW)]);
}

CanvasPixels DepthCanvas(const GreyPicture& picture, DepthFit fit) {
    CanvasPixels canvas(static_cast<size_t>(CanvasColumns) * CanvasRows, 0);
    const DepthFitBox box = FitDepthPicture(picture.Width, picture.Height, fit);
    for (long y = 0; y < box.FitH; ++y) {
        FitDepthRow(box, y,
                    &picture.Pixels[static_cast<size_t>(DepthFitSourceRow(box, y) * box.Width)],
                    canvas);
    }
    return canvas;
}

// ---- The generator's rule on a map of any size ----

void BeginMapStereogram(MapStereogramRows& rows, int width, int height, uint32_t seed) {
    const int tilesAcross = (width - 1 + PatternWidth - 1) / PatternWidth + 1;
    const int tilesDown = std::max(1, (height - 1 + PatternWidth - 1) / PatternWidth);
    rows.MapWidth = width;
    rows.MapHeight = height;
    rows.Width = tilesAcross * PatternWidth;
    rows.Height = tilesDown * PatternWidth;
    rows.NextRow = 0;
    // Its own source, seeded as Process seeds the program's: the same draws in the same order,
    // the tile's columns outer.
    RandomSource random;
    SeedRandom(random, seed);
    for (int x = 0; x < PatternWidth; ++x) {
        for (int y = 0; y < PatternWidth; ++y) {
            rows.Tile[y][x] = static_cast<uint8_t>(static_cast<int>(NextRandom(random) * 2.0) * 15);
        }
    }
    rows.Row.assign(static_cast<size_t>(rows.Width) + 1, 0);
    rows.Swept = 0;
    std::fill_n(rows.LatestAt, PatternWidth, 0);
    std::fill_n(&rows.LevelAt[0][0], PatternWidth * 16, 0);
}

// The sweep of one row, right to left, as the generator makes it: the map's pixel at x with
// colour A > 0 takes the colour that column x holds then and puts it at column first = x + s
// (s = (16 - A) x ShiftScale) and at every 80th column below it down to s + x mod 80: all the
// columns of first's residue class from s up to first. Writing those x / 80 + 1 copies would make
// the work grow with the width. The columns below x are not read before the sweep comes to them,
// so the copies there are kept once for the class, by their s, and a column takes the latest
// write to its class whose s it is not below when the sweep reaches it; only the copies from x
// up to first are written at once (one, for s below 80).
static void SweepMapRow(MapStereogramRows& rows, const uint8_t* colors) {
    uint8_t* row = rows.Row.data();
    const int stride = rows.Width + 1;
    const int scale = ShiftScale;
    const int widest = 15 * scale;  // from this column on, no write's s is above the column
    // A write counts for this row when it was made after the row's start, so nothing is cleared
    // between rows.
    const int64_t start = rows.Swept;
    int64_t now = start;
    int r = (rows.MapWidth - 1) % PatternWidth;
    for (int x = rows.MapWidth - 1; x >= 0; --x, r = r == 0 ? PatternWidth - 1 : r - 1) {
        uint8_t d = row[x];
        if (x >= widest) {
            if (rows.LatestAt[r] > start) d = rows.Latest[r];
        } else {
            int64_t at = start;
            for (int a = 1; a < 16; ++a) {
                if ((16 - a) * scale <= x && rows.LevelAt[r][a] > at) {
                    at = rows.LevelAt[r][a];
                    d = rows.Level[r][a];
                }
            }
        }
        row[x] = d;
        const int a = colors[x] & 15;
        if (a == 0) continue;
        const int shift = (16 - a) * scale;
        const int first = x + shift;
        for (int column = first; column >= x && column >= shift; column -= PatternWidth) {
            if (column < stride) row[column] = d;
        }
        const int target = first % PatternWidth;
        rows.LatestAt[target] = rows.LevelAt[target][a] = ++now;
        rows.Latest[target] = rows.Level[target][a] = d;
    }
    rows.Swept = now;
}

const uint8_t* NextMapStereogramRow(MapStereogramRows& rows, const uint8_t* colors) {
    // Field row y of page 1's count (row 0 is the origin's, outside the field) is the tile's row
    // (y - 1) mod 80, swept by map row y.
    const int y = ++rows.NextRow;
    const uint8_t* tileRow = rows.Tile[(y - 1) % PatternWidth];
    uint8_t* row = rows.Row.data();
    row[0] = 0;
    for (int x = 1; x <= rows.Width; x += PatternWidth) {
        std::copy(tileRow, tileRow + PatternWidth, row + x);
    }
    if (colors != nullptr && y < rows.MapHeight) SweepMapRow(rows, colors);
    return row + 1;
}

StereoField MapStereogram(const std::vector<uint8_t>& colors, int width, int height,
                          uint32_t seed) {
    MapStereogramRows rows;
    BeginMapStereogram(rows, width, height, seed);
    StereoField out{rows.Width, rows.Height,
                    std::vector<uint8_t>(static_cast<size_t>(rows.Width) * rows.Height)};
    for (int y = 0; y < rows.Height; ++y) {
        const int mapRow = y + 1;
        const uint8_t* row = NextMapStereogramRow(
            rows, mapRow < height ? &colors[static_cast<size_t>(mapRow) * width] : nullptr);
        std::copy(row, row + rows.Width, out.Pixels.begin() + static_cast<long>(y) * rows.Width);
    }
    return out;
}
