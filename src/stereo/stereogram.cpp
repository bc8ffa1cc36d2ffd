// The stereogram generator: a random dot field that repeats every PatternWidth pixels on page 1,
// then a right-to-left sweep over the canvas on page 0 that copies dots sideways by the depth of
// each coloured canvas pixel.
#include "stereo/stereogram.h"

#include <cmath>
#include <cstdint>

#include "gfx/graph.h"
#include "state/state.h"
#include "stereo/random.h"
#include "tools/tools.h"

// The canvas rectangle on page 0 that holds the depth map.
static constexpr int16_t CanvasLeft = Canvas.X1;
static constexpr int16_t CanvasRight = Canvas.X2;
static constexpr int16_t CanvasTop = Canvas.Y1;
static constexpr int16_t CanvasBottom = Canvas.Y2;

// Int(v): a real value truncated toward zero and held as a 16-bit integer.
static int16_t Int(double v) {
    return static_cast<int16_t>(std::trunc(v));
}

int16_t FieldOriginX() {
    return Int(CenterX - PatternWidth * (HorizontalRepeats + 1) / 2.0);
}

int16_t FieldOriginY() {
    return Int(CenterY - PatternWidth * (VerticalRepeats + 1) / 2.0);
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

// One random PatternWidth-square tile, drawn dot by dot into all 6 x 3 tile places. The draws go
// x outer, y inner, so one seed always gives the same tile.
static void DrawBaseField(int16_t originX, int16_t originY) {
    for (int16_t x = 1; x <= PatternWidth; ++x) {
        for (int16_t y = 1; y <= PatternWidth; ++y) {
            const int16_t c = static_cast<int16_t>(Int(Random() * 2.0) * 15);
            for (int16_t j = 0; j <= HorizontalRepeats; ++j) {
                for (int16_t k = 0; k <= VerticalRepeats; ++k) {
                    PutPixel(static_cast<int16_t>(originX + x + j * PatternWidth),
                             static_cast<int16_t>(originY + y + k * PatternWidth), c);
                }
            }
        }
    }
}

// The sweep from the right canvas column to the left: every coloured pixel takes the dot now at
// its target on page 1 and repeats it (16 - A) x ShiftScale pixels to the right of the target and
// every PatternWidth pixels further left. Columns to the right are finished before a column reads
// its dot, so copies of copies chain leftwards.
static void DepthPass(int16_t originX, int16_t originY) {
    SetActivePage(0);
    for (int16_t x = CanvasRight; x >= CanvasLeft; --x) {
        for (int16_t y = CanvasTop; y <= CanvasBottom; ++y) {
            const int16_t a = GetPixel(x, y);
            if (a <= 0) continue;
            SetActivePage(1);
            const int16_t tx = static_cast<int16_t>(x - CanvasLeft + originX);
            const int16_t ty = static_cast<int16_t>(y - CanvasTop + originY);
            const int16_t n =
                static_cast<int16_t>(Int((x - CanvasLeft) / double{PatternWidth}) + 1);
            const int16_t d = GetPixel(tx, ty);
            const int16_t shift = static_cast<int16_t>((16 - a) * ShiftScale);
            for (int16_t l = 1; l <= n; ++l) {
                const int16_t back = static_cast<int16_t>((l - 1) * PatternWidth);
                PutPixel(static_cast<int16_t>(static_cast<int16_t>(shift + tx) - back), ty, d);
            }
            SetActivePage(0);
        }
    }
}

void GenerateStereogram() {
    const int16_t originX = FieldOriginX();
    const int16_t originY = FieldOriginY();
    DrawGuideMarks(originX, originY);
    DrawBaseField(originX, originY);
    DepthPass(originX, originY);
}
