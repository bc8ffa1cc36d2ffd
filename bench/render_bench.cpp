// Generator-only timing: GenerateStereogram on the canvas as Process runs it, the same rule on
// maps of the canvas's size and ten times it, and fitting a large depth picture into the canvas.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/graph.h"
#include "render/faithful/faithful.h"
#include "render/render.h"
#include "stereo/stereogram.h"

// The benchmark depth map: a stepped pyramid of levels 0 (the border) up to 8 (the middle), each
// step a twentieth of the shorter side wide. Level L > 0 is canvas colour 16 - L, shift L.
static std::vector<uint8_t> PyramidColors(int width, int height) {
    std::vector<uint8_t> colors(static_cast<size_t>(width) * height);
    const int step = std::max(1, std::min(width, height) / 20);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            const int level = std::min(8, edge / step);
            colors[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>(level ? 16 - level : 0);
        }
    }
    return colors;
}

// GenerateStereogram itself, pixel by pixel through the graphics layer, as Process and Redo run
// it: page 1 cleared, then the field and the depth pass over the pyramid on the canvas.
static void BM_GenerateStereogram(benchmark::State& state) {
    if (!OpenRenderGraphics()) {
        state.SkipWithError("graphics mode refused");
        return;
    }
    const ImageBlock drawing = CanvasToBlock(PyramidColors(CanvasColumns, CanvasRows));
    uint32_t seed = 1;
    for (auto _ : state) {
        DrawStereogram(drawing, seed++);
        benchmark::DoNotOptimize(PagePixels(1));
    }
}
BENCHMARK(BM_GenerateStereogram)->Unit(benchmark::kMillisecond);

// The same rule on plain arrays, for a map of width x height.
static void BM_MapStereogram(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::vector<uint8_t> colors = PyramidColors(width, height);
    uint32_t seed = 1;
    for (auto _ : state) {
        StereoField field = MapStereogram(colors, width, height, seed++);
        benchmark::DoNotOptimize(field.Pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_MapStereogram)->Args({401, 241})->Args({4010, 2410})->Unit(benchmark::kMillisecond);

// The depth import's fit of a 4010 x 2410 picture into the canvas.
static void BM_DepthCanvas(benchmark::State& state) {
    GreyPicture picture{4010, 2410, std::vector<uint8_t>(4010 * 2410)};
    for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = static_cast<uint8_t>(i);
    for (auto _ : state) {
        CanvasPixels canvas = DepthCanvas(picture);
        benchmark::DoNotOptimize(canvas.data());
    }
}
BENCHMARK(BM_DepthCanvas)->Unit(benchmark::kMicrosecond);
