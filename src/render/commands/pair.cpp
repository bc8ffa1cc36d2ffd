// pair: two views of one scene. From a model, each view is rendered in perspective from an eye,
// the eyes --eye-sep apart at a viewing distance D in front of the picture and the model's depth
// laid between the far plane, D behind the picture, and the near plane mu of the way from it to
// the eyes, as the engine lays depth; so every point's disparity is the engine's separation of its
// depth, with no holes. From a depth map, each row's pixels are moved half their separation left
// (left view) or right (right view), the nearest kept where two land on one place and the places
// none land on filled from the side farther away.
#include "render/commands/pair.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/pipeline/sirds_stream.h"
#include "render/render.h"
#include "render/sinks/picture_writer.h"
#include "render/sources/depth_input.h"
#include "render/sources/model_source.h"
#include "render/sources/picture_reader.h"
#include "sirds/sirds.h"

namespace {

// The separation of depth z, unrounded: (1 - mu z) E / (2 - mu z).
struct Separation {
    double Eye = 0, Mu = 0;
    double Of(double z) const { return (1 - Mu * z) * Eye / (2 - Mu * z); }
};

Separation SeparationOf(const SirdsSettings& settings) {
    return {SirdsEyePixels(settings), settings.DepthOfField};
}

// ---- Colour ----

// sRGB to linear light and back, by tables: 8-bit values, and linear light in 4096 steps.
constexpr int LinearSteps = 4096;

struct ColorTables {
    double Linear[256];
    uint8_t Encoded[LinearSteps + 1];
    ColorTables() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            Linear[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        for (int i = 0; i <= LinearSteps; ++i) {
            const double c = static_cast<double>(i) / LinearSteps;
            const double v = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
            Encoded[i] = static_cast<uint8_t>(std::lround(v * 255));
        }
    }
};

const ColorTables& Tables() {
    static const ColorTables tables;
    return tables;
}

double Linear(uint8_t value) {
    return Tables().Linear[value];
}

uint8_t Encoded(double linear) {
    // Within 0..1, and a model's colour that is not a number (NaN) as black.
    const double c = linear >= 0.0 ? std::min(linear, 1.0) : 0.0;
    return Tables().Encoded[static_cast<int>(std::lround(c * LinearSteps))];
}

// The light the model's views are shaded by: from above left, in front.
constexpr double Light[3] = {-0.408248, 0.408248, 0.816497};

// A triangle's shade: a little ambient light and the fixed light on either face.
double TriangleShade(const float* a, const float* b, const float* c) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0)) return 0.2;
    const double facing = std::fabs(n[0] * Light[0] + n[1] * Light[1] + n[2] * Light[2]) / length;
    return 0.2 + 0.8 * facing;
}

// ---- Writing the pair ----

struct PairWriter {
    PictureRowWriter Out;
    PairLayout Layout = PairLayout::SideBySide;
    bool LeastSquares = false;
    int Width = 0;
    std::vector<uint8_t> Row;
};

Outcome BeginPair(PairWriter& writer, const RenderOptions& options, int width, int height,
                  bool leastSquares) {
    writer.Layout = options.Model.Layout;
    writer.LeastSquares = leastSquares;
    writer.Width = width;
    const bool one = writer.Layout == PairLayout::Anaglyph;
    const int64_t outWidth = int64_t{width} * (one ? 1 : 2);
    if (outWidth > MaxSirdsWidth) {
        return WriteFailure(options.Files[1], "the pair would be " + std::to_string(outWidth) +
                                                  " pixels wide, more than " +
                                                  std::to_string(MaxSirdsWidth));
    }
    writer.Row.resize(static_cast<size_t>(outWidth) * 3);
    PictureRows rows;
    rows.Width = static_cast<int>(outWidth);
    rows.Height = height;
    rows.Rgb = true;
    rows.Dpi = options.Engine.Settings.Dpi;
    return BeginPictureRows(writer.Out, options.Files[1], options.Format, rows);
}

// A row of each view, 3 bytes a pixel, written as the layout says.
Outcome WritePairRow(PairWriter& writer, const uint8_t* left, const uint8_t* right) {
    const size_t bytes = static_cast<size_t>(writer.Width) * 3;
    switch (writer.Layout) {
        case PairLayout::SideBySide:
            std::copy(left, left + bytes, writer.Row.begin());
            std::copy(right, right + bytes, writer.Row.begin() + static_cast<long>(bytes));
            break;
        case PairLayout::Cross:
            std::copy(right, right + bytes, writer.Row.begin());
            std::copy(left, left + bytes, writer.Row.begin() + static_cast<long>(bytes));
            break;
        case PairLayout::Anaglyph:
            for (size_t x = 0; x < bytes; x += 3) {
                AnaglyphPixel(left + x, right + x, writer.LeastSquares, &writer.Row[x]);
            }
            break;
    }
    return WritePictureRow(writer.Out, writer.Row.data());
}

// ---- From a model ----

Outcome ModelPair(const RenderOptions& options) {
    const std::string& input = options.Files[0];
    if (options.Model.Image) {
        return UsageFailure("--image is for a depth map; a model's views are shaded from it");
    }
    ModelMesh mesh;
    if (Outcome failed = ReadModelInput(input, mesh)) return failed;
    const ModelScene scene = ModelSceneOf(options);
    const int width = scene.Width, height = scene.Height;
    if (int64_t{width} * height > MaxModelPixels) {
        return ReadFailure(input, "a view of " + std::to_string(width) + " x " +
                                      std::to_string(height) + " pixels is more than the " +
                                      std::to_string(MaxModelPixels) + " a model is rendered at");
    }
    const Separation separation = SeparationOf(options.Engine.Settings);
    const std::vector<float> turned = TurnedPositions(mesh, scene.View);
    const size_t count = turned.size() / 3;
    // Depth z from the turned z: the nearest 1, the farthest the far depth; then t, how far
    // behind the picture, (1 - mu z) D.
    const ModelBox box = BoxOf(turned);  // in double: its sides may pass a float's range
    const double zLo = box.Lo[2], zHi = box.Hi[2];
    const double far = scene.View.FarDepth;
    const double distance = std::max(width, height);  // D, in pixels
    std::vector<double> behind(count);                // t of each vertex
    const double mx = (box.Lo[0] + box.Hi[0]) / 2, my = (box.Lo[1] + box.Hi[1]) / 2;
    double hx = 0, hy = 0;
    for (size_t i = 0; i < count; ++i) {
        const double z = zHi > zLo ? far + (1 - far) * (turned[3 * i + 2] - zLo) / (zHi - zLo) : 1;
        behind[i] = (1 - separation.Mu * z) * distance;
        const double shrink = distance / (distance + behind[i]);
        hx = std::max(hx, std::fabs(turned[3 * i] - mx) * shrink);
        hy = std::max(hy, std::fabs(turned[3 * i + 1] - my) * shrink);
    }
    // Fitted so that both views keep the margin: the widest half separation, the far depth's,
    // taken off each side.
    const double margin = scene.View.Margin * std::min(width, height);
    const double roomX = width / 2.0 - margin - separation.Of(far) / 2,
                 roomY = height / 2.0 - margin;
    if (roomX <= 0 || roomY <= 0) {
        return UsageFailure("the views are too small for the eye separation and margin");
    }
    if (!(hx > 0 || hy > 0) || !std::isfinite(hx) || !std::isfinite(hy)) {
        return ReadFailure(input,
                           "the model has no extent, or one too large, to fit into the picture");
    }
    const double fit = std::min(hx > 0 ? roomX / hx : HUGE_VAL, hy > 0 ? roomY / hy : HUGE_VAL);
    std::vector<double> shade(mesh.Triangles.size() / 3);
    for (size_t t = 0; t < shade.size(); ++t) {
        shade[t] = TriangleShade(&turned[3 * mesh.Triangles[3 * t]],
                                 &turned[3 * mesh.Triangles[3 * t + 1]],
                                 &turned[3 * mesh.Triangles[3 * t + 2]]);
    }
    const bool colored = !mesh.Colors.empty();
    std::vector<uint8_t> views[2];
    std::vector<float> nearest(static_cast<size_t>(width) * height);
    std::vector<int32_t> owner(nearest.size());
    ScreenVertices screen;
    screen.X.resize(count), screen.Y.resize(count), screen.Q.resize(count);
    for (int eye = 0; eye < 2; ++eye) {
        const double at = (eye == 0 ? -0.5 : 0.5) * separation.Eye;
        for (size_t i = 0; i < count; ++i) {
            const double shrink = distance / (distance + behind[i]);
            const double x = fit * (turned[3 * i] - mx), y = fit * (turned[3 * i + 1] - my);
            screen.X[i] = static_cast<float>(width / 2.0 + at + (x - at) * shrink);
            screen.Y[i] = static_cast<float>(height / 2.0 - y * shrink);
            screen.Q[i] = static_cast<float>(shrink);
        }
        std::fill(nearest.begin(), nearest.end(), 0.0f);
        std::fill(owner.begin(), owner.end(), -1);
        RasterizeTriangles(screen, mesh.Triangles, width, height, nearest.data(), owner.data());
        std::vector<uint8_t>& view = views[eye];
        view.assign(nearest.size() * 3, 0);
        for (size_t p = 0; p < nearest.size(); ++p) {
            if (owner[p] < 0) continue;
            const auto t = static_cast<size_t>(owner[p]);
            double rgb[3] = {1, 1, 1};
            if (colored) {
                // The vertex colours at the pixel, weighted as the perspective places it.
                const double px = static_cast<double>(p % width) + 0.5;
                const double py = static_cast<double>(p / width) + 0.5;
                const uint32_t* v = &mesh.Triangles[3 * t];
                double weight[3], sum = 0;
                for (int k = 0; k < 3; ++k) {
                    const uint32_t a = v[(k + 1) % 3], b = v[(k + 2) % 3];
                    weight[k] = ((screen.X[b] - screen.X[a]) * (py - screen.Y[a]) -
                                 (screen.Y[b] - screen.Y[a]) * (px - screen.X[a])) *
                                screen.Q[v[k]];
                    sum += weight[k];
                }
                if (sum != 0) {
                    for (int c = 0; c < 3; ++c) {
                        rgb[c] = 0;
                        for (int k = 0; k < 3; ++k) {
                            rgb[c] +=
                                weight[k] / sum * mesh.Colors[3 * static_cast<size_t>(v[k]) + c];
                        }
                    }
                }
            }
            for (int c = 0; c < 3; ++c) view[3 * p + c] = Encoded(Linear(255) * rgb[c] * shade[t]);
        }
    }
    mesh = {};
    PairWriter writer;
    if (Outcome failed = BeginPair(writer, options, width, height, colored)) return failed;
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        if (Outcome failed =
                WritePairRow(writer, views[0].data() + y * stride, views[1].data() + y * stride)) {
            return failed;
        }
    }
    return FinishPictureRows(writer.Out);
}

// ---- From a depth map ----

// One view's row: each pixel x moved by direction times half its separation, the nearest kept,
// the gaps filled from the farther side.
void ShiftRow(const float* depth, const uint8_t* colors, int width, const Separation& separation,
              int direction, std::vector<float>& landed, uint8_t* out) {
    std::fill(landed.begin(), landed.end(), -1.0f);
    std::vector<int> from(static_cast<size_t>(width), -1);
    for (int x = 0; x < width; ++x) {
        const double z = depth[x];
        const long to = std::lround(std::floor(x + direction * separation.Of(z) / 2 + 0.5));
        if (to < 0 || to >= width || !(depth[x] >= landed[static_cast<size_t>(to)])) continue;
        landed[static_cast<size_t>(to)] = depth[x];
        from[static_cast<size_t>(to)] = x;
    }
    // Each run of places nothing landed on takes the farther of the pixels on its two sides.
    int last = -1;
    for (int x = 0; x <= width; ++x) {
        if (x < width && from[static_cast<size_t>(x)] < 0) continue;
        if (x > last + 1) {
            const int left = last >= 0 ? from[static_cast<size_t>(last)] : -1;
            const int right = x < width ? from[static_cast<size_t>(x)] : -1;
            int fill = left < 0                      ? right
                       : right < 0                   ? left
                       : depth[left] <= depth[right] ? left
                                                     : right;
            for (int g = last + 1; g < x; ++g) from[static_cast<size_t>(g)] = fill;
        }
        last = x;
    }
    for (int x = 0; x < width; ++x) {
        const int source = from[static_cast<size_t>(x)];
        const uint8_t* c = source >= 0 ? colors + 3 * static_cast<size_t>(source) : nullptr;
        for (int k = 0; k < 3; ++k) out[3 * static_cast<size_t>(x) + k] = c != nullptr ? c[k] : 0;
    }
}

// The depth's own row as a shaded relief: lit by the fixed light over the slope between this row
// and the one above, brighter nearer.
void ReliefRow(const float* depth, const float* above, int width, uint8_t* out) {
    const double gain = 0.25 * width;  // depth 1 stands a quarter of the width out
    for (int x = 0; x < width; ++x) {
        const double dx =
            (depth[std::min(x + 1, width - 1)] - depth[std::max(x - 1, 0)]) / 2 * gain;
        const double dy = (above[x] - depth[x]) * gain;  // the row above minus this one
        const double n[3] = {-dx, dy, 1};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + 1);
        const double lit =
            std::max(0.0, (n[0] * Light[0] + n[1] * Light[1] + n[2] * Light[2]) / length);
        const uint8_t grey = Encoded(Linear(255) * (0.25 + 0.75 * depth[x]) * (0.2 + 0.8 * lit));
        std::fill_n(out + 3 * static_cast<size_t>(x), 3, grey);
    }
}

Outcome DepthPair(const RenderOptions& options) {
    const std::string& input = options.Files[0];
    DepthSource source;
    if (Outcome failed = BeginDepthSource(input, source)) return failed;
    const int width = source.Width;
    const int height = SirdsPictureRows(source.Width, source.Height, width, source.PixelTall);
    PictureRowReader image;
    const bool pictured = options.Model.Image.has_value();
    if (pictured) {
        if (Outcome failed = BeginPictureRead(image, *options.Model.Image, PngRowForm::Rgba16)) {
            return failed;
        }
    }
    const Separation separation = SeparationOf(options.Engine.Settings);
    PairWriter writer;
    if (Outcome failed = BeginPair(writer, options, width, height, pictured)) return failed;
    std::vector<float> depth(static_cast<size_t>(width)), above(depth.size()), landed(depth.size());
    std::vector<uint16_t> imageRow(pictured ? static_cast<size_t>(image.Width) * 4 : 0);
    std::vector<uint8_t> colors(depth.size() * 3), left(colors.size()), right(colors.size());
    for (int y = 0; y < height; ++y) {
        if (Outcome failed = DepthSourceRow(source, NearestSourceIndex(y, source.Height, height))) {
            return failed;
        }
        std::copy(source.Row.begin(), source.Row.end(), depth.begin());
        for (float& z : depth) z = std::isfinite(z) ? std::clamp(z, 0.0f, 1.0f) : 0.0f;
        if (y == 0) above = depth;
        if (pictured) {
            const int row = NearestSourceIndex(y, image.Height, height);
            while (image.NextRow <= row) {
                if (Outcome failed = ReadPictureRow(image, imageRow.data())) return failed;
            }
            for (int x = 0; x < width; ++x) {
                const size_t at =
                    4 * static_cast<size_t>(NearestSourceIndex(x, image.Width, width));
                for (int k = 0; k < 3; ++k) {
                    colors[3 * static_cast<size_t>(x) + k] =
                        static_cast<uint8_t>((imageRow[at + k] * 255u + 32767u) / 65535u);
                }
            }
        } else {
            ReliefRow(depth.data(), above.data(), width, colors.data());
        }
        ShiftRow(depth.data(), colors.data(), width, separation, -1, landed, left.data());
        ShiftRow(depth.data(), colors.data(), width, separation, +1, landed, right.data());
        if (Outcome failed = WritePairRow(writer, left.data(), right.data())) return failed;
        above = depth;
    }
    if (Outcome failed = FinishDepthSource(source)) return failed;
    if (pictured) {
        if (Outcome failed = FinishPictureRead(image)) return failed;
    }
    return FinishPictureRows(writer.Out);
}

}  // namespace

void AnaglyphPixel(const uint8_t* left, const uint8_t* right, bool leastSquares, uint8_t* out) {
    if (!leastSquares) {
        out[0] = left[0], out[1] = right[1], out[2] = right[2];
        return;
    }
    // Dubois's red and cyan matrices, on linear light.
    static const double Left[3][3] = {
        {0.437, 0.449, 0.164}, {-0.062, -0.062, -0.024}, {-0.048, -0.050, -0.017}};
    static const double Right[3][3] = {
        {-0.011, -0.032, -0.007}, {0.377, 0.761, 0.009}, {-0.026, -0.093, 1.234}};
    const double l[3] = {Linear(left[0]), Linear(left[1]), Linear(left[2])};
    const double r[3] = {Linear(right[0]), Linear(right[1]), Linear(right[2])};
    for (int c = 0; c < 3; ++c) {
        double v = 0;
        for (int k = 0; k < 3; ++k) v += Left[c][k] * l[k] + Right[c][k] * r[k];
        out[c] = Encoded(v);
    }
}

Outcome RunPair(const RenderOptions& options) {
    if (IsModelInputName(options.Files[0])) return ModelPair(options);
    return DepthPair(options);
}
