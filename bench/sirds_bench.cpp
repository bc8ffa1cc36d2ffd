// Speed of the stereogram engine on a 4000 x 2400 depth map (a print of 40 x 24 inches at the
// default 100 dpi): rendering on one thread and on all of them, at the default oversampling and in
// whole pixels, and decoding the picture back. Reported per picture and as map pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "sirds/sirds.h"

static constexpr int MapWidth = 4000, MapHeight = 2400;
static constexpr int64_t MapPixels = int64_t{MapWidth} * MapHeight;

// Round hills over a far floor, with a sharp-edged block: smooth slopes and hidden surfaces both.
static const std::vector<float>& Map() {
    static const std::vector<float> depth = [] {
        std::vector<float> d(static_cast<size_t>(MapPixels));
        for (int y = 0; y < MapHeight; ++y)
            for (int x = 0; x < MapWidth; ++x) {
                const double u = std::fmod(x / 800.0, 1.0) - 0.5,
                             v = std::fmod(y / 800.0, 1.0) - 0.5;
                double z = std::max(0.0, 1 - 6 * (u * u + v * v));
                if (x > 2600 && x < 3400 && y > 900 && y < 1500) z = 0.8;
                d[static_cast<size_t>(y) * MapWidth + x] = static_cast<float>(z);
            }
        return d;
    }();
    return depth;
}

static int AllThreads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

static void RenderMap(benchmark::State& state) {
    SirdsSettings settings;
    settings.Oversample = static_cast<int>(state.range(0));
    const int threads = state.range(1) == 0 ? AllThreads() : 1;
    const std::vector<float>& depth = Map();
    std::vector<uint8_t> out(depth.size());
    for (auto _ : state) {
        RenderSirdsRows(settings, depth.data(), MapWidth, MapHeight, 0, out.data(), threads);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = threads;
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(MapPixels),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
// Arguments: oversampling, then 1 for one thread or 0 for all of them.
BENCHMARK(RenderMap)
    ->Args({4, 1})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

static void DecodeMap(benchmark::State& state) {
    const SirdsSettings settings;
    const int threads = state.range(0) == 0 ? AllThreads() : 1;
    const std::vector<float>& depth = Map();
    std::vector<uint8_t> picture(depth.size()), grey(depth.size());
    RenderSirdsRows(settings, depth.data(), MapWidth, MapHeight, 0, picture.data(), AllThreads());
    const SirdsDecodeSettings decode = SirdsDecodeSettingsFor(settings);
    for (auto _ : state) {
        DecodeSirdsPicture(decode, picture.data(), MapWidth, MapHeight, grey.data(), threads);
        benchmark::DoNotOptimize(grey.data());
    }
    state.counters["threads"] = threads;
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(MapPixels),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(DecodeMap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
