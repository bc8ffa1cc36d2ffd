// Speed of the stereogram generator on the replay machine, beside a plain version of the same
// rule on plain arrays (the anchor): an empty canvas (the dot field alone), a canvas filled with
// one colour (every pixel copies dots) and a busy drawing. Each iteration runs both, one after
// the other, from the same random state, and checks that they give the same bytes. The time
// column is the generator's mean; ours_us and plain_us are the medians of the generator and the
// anchor in the same run, ratio the one over the other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// The anchor: the rule written straight out on two plain arrays, in plain ints, with the
// constants of the program's screen (field origin (79, 54), shift scale 1).
using PlainPage = uint8_t[350][640];

static void PlainStereogram(const PlainPage& canvas, PlainPage& picture, RandomSource& random) {
    for (int left : {279, 359})
        for (int y = 46; y <= 48; ++y)
            for (int x = left; x <= left + 2; ++x)
                if (!(x == left + 1 && y == 47)) picture[y][x] = 15;
    for (int x = 1; x <= 80; ++x)
        for (int y = 1; y <= 80; ++y) {
            const uint8_t c = static_cast<uint8_t>(static_cast<int>(NextRandom(random) * 2.0) * 15);
            for (int j = 0; j <= 5; ++j)
                for (int k = 0; k <= 2; ++k) picture[54 + y + k * 80][79 + x + j * 80] = c;
        }
    for (int x = 608; x >= 208; --x)
        for (int y = 25; y <= 265; ++y) {
            const int a = canvas[y][x];
            if (a == 0) continue;
            const int tx = x - 208 + 79, ty = y - 25 + 54;
            const int n = (x - 208) / 80 + 1;
            const uint8_t d = picture[ty][tx];
            for (int l = 1; l <= n; ++l) picture[ty][(16 - a) + tx - (l - 1) * 80] = d;
        }
}

static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Each canvas's medians, ours and the anchor's, from its benchmark's last (longest) run: the
// goal lines main prints after the runs.
static std::map<std::string, std::pair<double, double>> AnchorMedians;

static void RunBesideAnchor(benchmark::State& state, const char* canvasName) {
    using Clock = std::chrono::steady_clock;
    static PlainPage canvas, picture;
    std::memcpy(canvas, PagePixels(0), sizeof canvas);
    RandomSource plainRandom;
    SeedRandom(plainRandom, 1);
    std::vector<double> ours, plain;
    for (auto _ : state) {
        SetActivePage(1);
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
        SetVisualPage(1);
        const Clock::time_point t0 = Clock::now();
        GenerateStereogram();
        const Clock::time_point t1 = Clock::now();
        std::memset(picture, 0, sizeof picture);
        const Clock::time_point t2 = Clock::now();
        PlainStereogram(canvas, picture, plainRandom);
        const Clock::time_point t3 = Clock::now();
        benchmark::DoNotOptimize(picture);
        if (std::memcmp(PagePixels(1), picture, sizeof picture) != 0) {
            state.SkipWithError("the generator and the anchor gave different pictures");
            break;
        }
        const double ourSeconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(ourSeconds);
        ours.push_back(ourSeconds * 1e6);
        plain.push_back(std::chrono::duration<double>(t3 - t2).count() * 1e6);
    }
    const double ourMedian = Median(ours), plainMedian = Median(plain);
    AnchorMedians[canvasName] = {ourMedian, plainMedian};
    state.counters["ours_us"] = ourMedian;
    state.counters["plain_us"] = plainMedian;
    state.counters["ratio"] = plainMedian > 0 ? ourMedian / plainMedian : 0.0;
    state.SetItemsProcessed(state.iterations() * CanvasPixels);
    CloseGraph();
}

static void BM_GenerateEmptyCanvas(benchmark::State& state) {
    StartMachine();
    FillCanvas(0);
    RunBesideAnchor(state, "empty canvas");
}
BENCHMARK(BM_GenerateEmptyCanvas)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_GenerateFilledCanvas(benchmark::State& state) {
    StartMachine();
    FillCanvas(12);
    RunBesideAnchor(state, "one colour over the canvas");
}
BENCHMARK(BM_GenerateFilledCanvas)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_GenerateBusyDrawing(benchmark::State& state) {
    StartMachine();
    DrawBusyCanvas();
    RunBesideAnchor(state, "busy drawing");
}
BENCHMARK(BM_GenerateBusyDrawing)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The benchmarks, then one "goal:" line for each canvas: our median beside the anchor's from the
// same run, and their ratio (goal: at most 1.3).
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, medians] : AnchorMedians) {
        const auto [ours, plain] = medians;
        std::printf("goal: Process, %s, ours / plain C++ of the same rule: %.1f / %.1f us = %.2f "
                    "(at most 1.3)\n",
                    name.c_str(), ours, plain, plain > 0 ? ours / plain : 0.0);
    }
    return 0;
}
