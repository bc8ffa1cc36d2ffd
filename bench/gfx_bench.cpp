// Speed of the graphics layer's heavy operations: a flood fill over the whole canvas and the
// canvas image block taken and put back (Save, Load and the dialogs move blocks of this size).
#include <benchmark/benchmark.h>

#include "gfx/graph.h"

static void EnterGraphics() {
    RegisterBGIdriver(EgaVgaDriver);
    int16_t driver = EGA, mode = EGAHi;
    InitGraph(driver, mode, "");
}

// Fills the canvas viewport from the seed (canvas coordinates) once a pass, alternating two
// colours so that every pass repaints the whole region bounded by colour 15.
static void FillCanvasRepeatedly(benchmark::State& state, int16_t x, int16_t y) {
    SetViewPort(208, 25, 608, 265, true);
    int16_t color = 9;
    for (auto _ : state) {
        SetFillStyle(SolidFill, color);
        FloodFill(x, y, 15);
        color = color == 9 ? 10 : 9;
        benchmark::DoNotOptimize(PagePixels(0));
    }
    SetViewPort(0, 0, 639, 349, true);
}

// Fills the empty canvas from its middle, alternating two colours so every pass repaints all
// 401 x 241 pixels.
static void BM_FloodFillCanvas(benchmark::State& state) {
    EnterGraphics();
    FillCanvasRepeatedly(state, 200, 120);
    state.SetItemsProcessed(state.iterations() * 401 * 241);
}
BENCHMARK(BM_FloodFillCanvas);

// The same fill over a canvas of thin vertical stripes in the border colour with gaps at
// alternating ends, a winding path that is the hard case of a scanline fill.
static void BM_FloodFillMaze(benchmark::State& state) {
    EnterGraphics();
    SetColor(15);
    for (int16_t x = 210; x < 608; x += 2) {
        if ((x / 2) % 2 == 0)
            Line(x, 25, x, 263);
        else
            Line(x, 27, x, 265);
    }
    FillCanvasRepeatedly(state, 0, 0);
}
BENCHMARK(BM_FloodFillMaze);

static void PaintCanvasNoise() {
    for (int16_t y = 25; y <= 265; ++y)
        for (int16_t x = 208; x <= 608; ++x) PutPixel(x, y, static_cast<int16_t>((x * 3 + y) & 15));
}

static void BM_GetImageCanvas(benchmark::State& state) {
    EnterGraphics();
    PaintCanvasNoise();
    ImageBlock block(ImageSize(208, 25, 608, 265));
    for (auto _ : state) {
        GetImage(208, 25, 608, 265, block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_GetImageCanvas);

static void BM_PutImageCanvas(benchmark::State& state) {
    EnterGraphics();
    PaintCanvasNoise();
    ImageBlock block(ImageSize(208, 25, 608, 265));
    GetImage(208, 25, 608, 265, block);
    for (auto _ : state) {
        PutImage(208, 25, block, CopyPut);
        benchmark::DoNotOptimize(PagePixels(0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_PutImageCanvas);
