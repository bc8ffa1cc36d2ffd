// Speed of the stereogram engine on a 4000 x 2400 depth map (a print of 40 x 24 inches at the
// default 100 dpi) and one of 8000 x 4800: rendering on one thread and on all of them, at the
// default oversampling and in whole pixels, and decoding the picture back. Reported per picture
// and as map pixels per second. The engine alone: no PNG reading or writing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "sirds/sirds.h"

// Round hills over a far floor, with a sharp-edged block: smooth slopes and hidden surfaces both;
// the depth changes at every pixel, the hardest case for the engine's runs of equal depth. The
// larger map is the smaller one's pixels doubled each way, as a print at twice the resolution.
static const std::vector<float>& Map(int width) {
    static std::vector<float> maps[2];
    const bool large = width > 4000;
    std::vector<float>& d = maps[large];
    if (!d.empty()) return d;
    const int scale = large ? 2 : 1, height = width * 3 / 5;
    d.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int mx = x / scale, my = y / scale;
            const double u = std::fmod(mx / 800.0, 1.0) - 0.5, v = std::fmod(my / 800.0, 1.0) - 0.5;
            double z = std::max(0.0, 1 - 6 * (u * u + v * v));
            if (mx > 2600 && mx < 3400 && my > 900 && my < 1500) z = 0.8;
            d[static_cast<size_t>(y) * width + x] = static_cast<float>(z);
        }
    return d;
}

static int AllThreads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

static void RenderMap(benchmark::State& state) {
    SirdsSettings settings;
    settings.Oversample = static_cast<int>(state.range(0));
    const int threads = state.range(1) == 0 ? AllThreads() : 1;
    const int width = static_cast<int>(state.range(2)), height = width * 3 / 5;
    const std::vector<float>& depth = Map(width);
    std::vector<uint8_t> out(depth.size());
    for (auto _ : state) {
        RenderSirdsRows(settings, depth.data(), width, height, 0, out.data(), threads);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = threads;
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(depth.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
// Arguments: oversampling, 1 for one thread or 0 for all of them, the map's width.
BENCHMARK(RenderMap)
    ->ArgsProduct({{4, 1}, {1, 0}, {4000, 8000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

static void DecodeMap(benchmark::State& state) {
    const SirdsSettings settings;
    const int threads = state.range(0) == 0 ? AllThreads() : 1;
    constexpr int Width = 4000, Height = 2400;
    const std::vector<float>& depth = Map(Width);
    std::vector<uint8_t> picture(depth.size()), grey(depth.size());
    RenderSirdsRows(settings, depth.data(), Width, Height, 0, picture.data(), AllThreads());
    const SirdsDecodeSettings decode = SirdsDecodeSettingsFor(settings);
    for (auto _ : state) {
        DecodeSirdsPicture(decode, picture.data(), Width, Height, grey.data(), threads);
        benchmark::DoNotOptimize(grey.data());
    }
    state.counters["threads"] = threads;
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(depth.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(DecodeMap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
