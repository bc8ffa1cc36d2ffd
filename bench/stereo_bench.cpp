// Speed of the stereogram generator on the replay machine: an empty canvas (the dot field
// alone), a canvas filled with one colour (every pixel copies dots) and a busy drawing. Reported
// per call and as canvas pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "gfx/graph.h"
#include "platform/replay/replay.h"
#include "shell/shell.h"
#include "stereo/random.h"
#include "stereo/stereogram.h"

static constexpr int64_t CanvasPixels = 401 * 241;

static void StartMachine() {
    ReplayReset();
    RegisterBGIdriver(EgaVgaDriver);
    int16_t driver = EGA, mode = EGAHi;
    InitGraph(driver, mode, "");
    CenterX = 319;
    CenterY = 174;
    ShiftScale = 1;
    Randomize(1);
}

static void FillCanvas(int16_t color) {
    SetActivePage(0);
    SetFillStyle(SolidFill, color);
    Bar(208, 25, 608, 265);
}

// Overlapping shapes in all eight tool colours, with the background showing between them.
static void DrawBusyCanvas() {
    FillCanvas(0);
    for (int16_t i = 0; i < 40; ++i) {
        const int16_t color = static_cast<int16_t>(8 + i % 8);
        const int16_t x = static_cast<int16_t>(208 + (i * 53) % 330);
        const int16_t y = static_cast<int16_t>(25 + (i * 37) % 180);
        SetFillStyle(SolidFill, color);
        if (i % 2 == 0) {
            Bar(x, y, static_cast<int16_t>(x + 30 + i), static_cast<int16_t>(y + 20 + i / 2));
        } else {
            PieSlice(static_cast<int16_t>(x + 30), static_cast<int16_t>(y + 25), 0, 360,
                     static_cast<uint16_t>(10 + i));
        }
    }
}

static void RunGenerator(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SetActivePage(1);
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
        SetVisualPage(1);
        state.ResumeTiming();
        GenerateStereogram();
    }
    state.SetItemsProcessed(state.iterations() * CanvasPixels);
    CloseGraph();
}

static void BM_GenerateEmptyCanvas(benchmark::State& state) {
    StartMachine();
    FillCanvas(0);
    RunGenerator(state);
}
BENCHMARK(BM_GenerateEmptyCanvas)->Unit(benchmark::kMillisecond);

static void BM_GenerateFilledCanvas(benchmark::State& state) {
    StartMachine();
    FillCanvas(12);
    RunGenerator(state);
}
BENCHMARK(BM_GenerateFilledCanvas)->Unit(benchmark::kMillisecond);

static void BM_GenerateBusyDrawing(benchmark::State& state) {
    StartMachine();
    DrawBusyCanvas();
    RunGenerator(state);
}
BENCHMARK(BM_GenerateBusyDrawing)->Unit(benchmark::kMillisecond);
