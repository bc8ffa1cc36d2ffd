// The depth of 3D models: a sphere of ever more triangles (an icosahedron split 3 to 8 times, 1280
// to 1,310,720 triangles) rasterised into the depth buffer at 4000 x 3000 and at 800 x 600 (a
// turntable's frame), turned anew each time, on one thread, as model and sirds render it. The
// mesh is made here; reading a file is measured by bench/model_times.sh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "render/sources/model_source.h"

// An icosahedron split `levels` times, the vertices put on the unit sphere, shared between faces.
static ModelMesh Icosphere(int levels) {
    const float t = (1 + std::sqrt(5.0f)) / 2;
    ModelMesh mesh;
    mesh.Positions = {-1, t,  0,  1, t, 0,  -1, -t, 0,  1, -t, 0, 0,  -1, t,  0,  1, t,
                      0,  -1, -t, 0, 1, -t, t,  0,  -1, t, 0,  1, -t, 0,  -1, -t, 0, 1};
    mesh.Triangles = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                      4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                      6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        const auto middle = [&](uint32_t a, uint32_t b) {
            const auto key = std::minmax(a, b);
            const auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            for (int k = 0; k < 3; ++k) {
                mesh.Positions.push_back((mesh.Positions[3 * a + k] + mesh.Positions[3 * b + k]) /
                                         2);
            }
            const auto index = static_cast<uint32_t>(mesh.Positions.size() / 3 - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> finer;
        for (size_t f = 0; f < mesh.Triangles.size(); f += 3) {
            const uint32_t a = mesh.Triangles[f], b = mesh.Triangles[f + 1],
                           c = mesh.Triangles[f + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        mesh.Triangles = std::move(finer);
    }
    for (size_t i = 0; i < mesh.Positions.size(); i += 3) {
        float* p = &mesh.Positions[i];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (int k = 0; k < 3; ++k) p[k] /= length;
    }
    return mesh;
}

static void BM_ModelDepth(benchmark::State& state) {
    const ModelMesh mesh = Icosphere(static_cast<int>(state.range(0)));
    const int width = static_cast<int>(state.range(1)), height = width * 3 / 4;
    ModelView view;
    std::vector<float> depth;
    for (auto _ : state) {
        view.Yaw += 10;
        if (RenderModelDepth(mesh, view, width, height, depth)) {
            state.SkipWithError("the sphere was refused");
            return;
        }
        benchmark::DoNotOptimize(depth.data());
    }
    state.counters["triangles"] = static_cast<double>(mesh.Triangles.size() / 3);
}
BENCHMARK(BM_ModelDepth)
    ->ArgsProduct({{3, 5, 6, 7, 8}, {4000, 800}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
