// The stereogram generator: a random dot field that repeats every PatternWidth pixels on page 1,
// then a right-to-left sweep over the canvas on page 0 that copies dots sideways by the depth of
// each coloured canvas pixel.
#include "stereo/stereogram.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/screen_geometry.h"
#include "gfx/graph.h"
#include "state/state.h"
#include "stereo/random.h"

// Int(v): a real value truncated toward zero and held as a 16-bit integer.
static int16_t Int(double v) {
    return static_cast<int16_t>(std::trunc(v));
}

int16_t FieldOriginX() {
    return Int(CenterX - FieldColumns / 2.0);
}

int16_t FieldOriginY() {
    return Int(CenterY - FieldRows / 2.0);
}

// Two hollow 3 x 3 squares one PatternWidth apart above the field: the viewer fuses them into
// three to find the right eye setting.
static void DrawGuideMarks(int16_t originX, int16_t originY) {
    SetColor(15);
    for (int16_t tile : {int16_t{3}, int16_t{4}}) {
        const int16_t left = static_cast<int16_t>(tile * PatternWidth + originX - PatternWidth / 2);
        Rectangle(left, static_cast<int16_t>(originY - 8), static_cast<int16_t>(left + 2),
                  static_cast<int16_t>(originY - 6));
    }
}

// One random PatternWidth-square tile in all 6 x 3 tile places. The draws go x outer, y inner, so
// one seed always gives the same tile; the places do not overlap, so the tile is drawn once and
// each of its rows put six times side by side into its three field rows.
static void DrawBaseField(int16_t originX, int16_t originY) {
    uint8_t tile[PatternWidth][PatternWidth];  // [y][x]
    for (int x = 0; x < PatternWidth; ++x)
        for (int y = 0; y < PatternWidth; ++y)
            tile[y][x] = static_cast<uint8_t>(Int(Random() * 2.0) * 15);
    uint8_t row[FieldColumns];
    for (int y = 0; y < PatternWidth; ++y) {
        for (int j = 0; j <= HorizontalRepeats; ++j)
            std::memcpy(row + j * PatternWidth, tile[y], PatternWidth);
        for (int k = 0; k <= VerticalRepeats; ++k)
            PutPixelRow(static_cast<int16_t>(originX + 1),
                        static_cast<int16_t>(originY + 1 + y + k * PatternWidth), FieldColumns,
                        row);
    }
}

// The sweep from the right canvas column to the left: every coloured pixel takes the dot now at
// its target on page 1 and repeats it (16 - A) x ShiftScale pixels to the right of the target and
// every PatternWidth pixels further left. A canvas pixel reads and writes only its own target
// row, so the sweep goes a row at a time, right to left along it: columns to the right are
// finished before a column reads its dot, so copies of copies chain leftwards. Copies that would
// leave the screen are not drawn.
static void DepthPass(int16_t originX, int16_t originY) {
    // What depends on the column alone: its target column and its number of copies.
    int16_t target[CanvasColumns];
    int16_t copies[CanvasColumns];
    for (int i = 0; i < CanvasColumns; ++i) {
        target[i] = static_cast<int16_t>(i + originX);
        copies[i] = static_cast<int16_t>(Int(i / double{PatternWidth}) + 1);
    }
    // The shift of each colour; a page byte is read whole, as GetPixel gives it.
    int16_t shift[256] = {};
    for (int a = 1; a < 256; ++a) shift[a] = static_cast<int16_t>((16 - a) * ShiftScale);

    uint8_t depth[CanvasColumns];
    uint8_t field[ScreenWidth];
    for (int16_t y = CanvasTop; y <= CanvasBottom; ++y) {
        SetActivePage(0);
        GetPixelRow(CanvasLeft, y, CanvasColumns, depth);
        const int16_t ty = static_cast<int16_t>(y - CanvasTop + originY);
        SetActivePage(1);
        GetPixelRow(0, ty, ScreenWidth, field);
        bool drawn = false;
        for (int i = CanvasColumns - 1; i >= 0; --i) {
            const uint8_t a = depth[i];
            if (a == 0) continue;
            drawn = true;
            const int16_t tx = target[i];
            const uint8_t d = tx >= 0 && tx < ScreenWidth ? field[tx] : 0;
            const int16_t first = static_cast<int16_t>(shift[a] + tx);
            for (int l = 0; l < copies[i]; ++l) {
                const int16_t px = static_cast<int16_t>(first - l * PatternWidth);
                if (px >= 0 && px < ScreenWidth) field[px] = d;
            }
        }
        if (drawn) PutPixelRow(0, ty, ScreenWidth, field);
    }
    SetActivePage(0);
}

void GenerateStereogram() {
    const int16_t originX = FieldOriginX();
    const int16_t originY = FieldOriginY();
    DrawGuideMarks(originX, originY);
    DrawBaseField(originX, originY);
    DepthPass(originX, originY);
}
