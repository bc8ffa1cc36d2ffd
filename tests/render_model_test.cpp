// 3D models in the companion: model's depth (the silhouette's size and place, the nearest point,
// turning, the same depth from every format), the refusals of bad models, a model's stereogram
// decoded back, a turntable's frames, and pair's views and anaglyphs. The models are written here:
// a cube, an icosphere and boxes.
#include <dlfcn.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <link.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// ---- Fixtures ----

struct Mesh {
    std::vector<std::array<float, 3>> V;
    std::vector<std::array<uint32_t, 3>> F;
};

// Boxes, each from its low to its high corner, as one mesh of 12 triangles a box.
Mesh Boxes(const std::vector<std::array<float, 6>>& boxes) {
    Mesh mesh;
    for (const auto& b : boxes) {
        const auto base = static_cast<uint32_t>(mesh.V.size());
        for (int i = 0; i < 8; ++i) {
            mesh.V.push_back({b[(i & 1) ? 3 : 0], b[(i & 2) ? 4 : 1], b[(i & 4) ? 5 : 2]});
        }
        // Two triangles a face, the faces' corners by bit: x 1, y 2, z 4.
        static const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : faces) {
            mesh.F.push_back({base + q[0], base + q[1], base + q[2]});
            mesh.F.push_back({base + q[0], base + q[2], base + q[3]});
        }
    }
    return mesh;
}

Mesh Cube() {
    return Boxes({{-1, -1, -1, 1, 1, 1}});
}

// An icosahedron's faces split `levels` times, the vertices put on the unit sphere.
Mesh Icosphere(int levels) {
    const float t = (1 + std::sqrt(5.0f)) / 2;
    Mesh mesh;
    mesh.V = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    mesh.F = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
              {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int level = 0; level < levels; ++level) {
        std::vector<std::array<uint32_t, 3>> finer;
        for (const auto& f : mesh.F) {
            uint32_t mid[3];
            for (int k = 0; k < 3; ++k) {
                const auto& a = mesh.V[f[k]];
                const auto& b = mesh.V[f[(k + 1) % 3]];
                mesh.V.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
                mid[k] = static_cast<uint32_t>(mesh.V.size() - 1);
            }
            finer.push_back({f[0], mid[0], mid[2]});
            finer.push_back({f[1], mid[1], mid[0]});
            finer.push_back({f[2], mid[2], mid[1]});
            finer.push_back({mid[0], mid[1], mid[2]});
        }
        mesh.F = finer;
    }
    for (auto& v : mesh.V) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (float& c : v) c /= length;
    }
    return mesh;
}

// The mesh with each vertex moved by f.
template <typename Move>
Mesh Moved(Mesh mesh, Move f) {
    for (auto& v : mesh.V) v = f(v);
    return mesh;
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void Append(std::vector<uint8_t>& bytes, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

void WriteObj(const std::string& path, const Mesh& mesh) {
    std::string text = "# a test mesh\n";
    for (const auto& v : mesh.V)
        text += "v " + Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]) + "\n";
    for (const auto& f : mesh.F) {
        text += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " +
                std::to_string(f[2] + 1) + "\n";
    }
    WriteText(path, text);
}

void WriteStlText(const std::string& path, const Mesh& mesh) {
    std::string text = "solid test\n";
    for (const auto& f : mesh.F) {
        text += " facet normal 0 0 0\n  outer loop\n";
        for (const uint32_t i : f) {
            text += "   vertex " + Number(mesh.V[i][0]) + " " + Number(mesh.V[i][1]) + " " +
                    Number(mesh.V[i][2]) + "\n";
        }
        text += "  endloop\n endfacet\n";
    }
    WriteText(path, text + "endsolid test\n");
}

// A binary STL whose header says `count` triangles (the true count when negative).
std::vector<uint8_t> StlBytes(const Mesh& mesh, long count = -1) {
    std::vector<uint8_t> bytes(80, 0);
    const auto n = static_cast<uint32_t>(count < 0 ? static_cast<long>(mesh.F.size()) : count);
    Append(bytes, &n, 4);
    for (const auto& f : mesh.F) {
        const float normal[3] = {0, 0, 0};
        Append(bytes, normal, sizeof normal);
        for (const uint32_t i : f) Append(bytes, mesh.V[i].data(), 12);
        bytes.insert(bytes.end(), {0, 0});
    }
    return bytes;
}

void WritePly(const std::string& path, const Mesh& mesh, bool binary) {
    std::string head = std::string("ply\nformat ") + (binary ? "binary_little_endian" : "ascii") +
                       " 1.0\nelement vertex " + std::to_string(mesh.V.size()) +
                       "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                       std::to_string(mesh.F.size()) +
                       "\nproperty list uchar int vertex_indices\nend_header\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    std::string body;
    for (const auto& v : mesh.V) {
        if (binary) Append(bytes, v.data(), 12);
        body += Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]) + "\n";
    }
    for (const auto& f : mesh.F) {
        if (binary) {
            bytes.push_back(3);
            for (const uint32_t i : f) {
                const auto index = static_cast<int32_t>(i);
                Append(bytes, &index, 4);
            }
        }
        body += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " +
                std::to_string(f[2]) + "\n";
    }
    if (!binary) bytes.insert(bytes.end(), body.begin(), body.end());
    WriteFileBytes(path, bytes);
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* const digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// A glTF 2.0 of the mesh: its buffer (positions, then indices) at uri, or, with an empty uri,
// inside the file as a data URI; glb: the binary form, the buffer in its chunk.
std::vector<uint8_t> GltfBytes(const Mesh& mesh, const std::string& uri, bool glb) {
    std::vector<uint8_t> buffer;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const auto& v : mesh.V) {
        Append(buffer, v.data(), 12);
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
    }
    const size_t positions = buffer.size();
    for (const auto& f : mesh.F) Append(buffer, f.data(), 12);
    const std::string source =
        glb           ? ""
        : uri.empty() ? ",\"uri\":\"data:application/octet-stream;base64," + Base64(buffer) + "\""
                      : ",\"uri\":\"" + uri + "\"";
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":" +
        std::to_string(buffer.size()) + source +
        "}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":" + std::to_string(positions) +
        "},{\"buffer\":0,\"byteOffset\":" + std::to_string(positions) +
        ",\"byteLength\":" + std::to_string(buffer.size() - positions) +
        "}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" +
        std::to_string(mesh.V.size()) + ",\"type\":\"VEC3\",\"min\":[" + Number(lo[0]) + "," +
        Number(lo[1]) + "," + Number(lo[2]) + "],\"max\":[" + Number(hi[0]) + "," + Number(hi[1]) +
        "," + Number(hi[2]) + "]},{\"bufferView\":1,\"componentType\":5125,\"count\":" +
        std::to_string(mesh.F.size() * 3) +
        ",\"type\":\"SCALAR\"}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},"
        "\"indices\":1}]}],\"nodes\":[{\"mesh\":0}],\"scenes\":[{\"nodes\":[0]}],\"scene\":0}";
    if (!glb) return std::vector<uint8_t>(json.begin(), json.end());
    std::string padded = json;
    while (padded.size() % 4 != 0) padded += ' ';
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    std::vector<uint8_t> bytes;
    const uint32_t head[3] = {0x46546C67u, 2,
                              static_cast<uint32_t>(12 + 8 + padded.size() + 8 + buffer.size())};
    Append(bytes, head, 12);
    const uint32_t jsonChunk[2] = {static_cast<uint32_t>(padded.size()), 0x4E4F534Au};
    Append(bytes, jsonChunk, 8);
    Append(bytes, padded.data(), padded.size());
    const uint32_t binChunk[2] = {static_cast<uint32_t>(buffer.size()), 0x004E4942u};
    Append(bytes, binChunk, 8);
    Append(bytes, buffer.data(), buffer.size());
    return bytes;
}

// ---- Reading the outputs ----

// A 16-bit grey PNG's values, rows top first; empty when it cannot be read.
struct Depth16 {
    int Width = 0, Height = 0;
    std::vector<uint16_t> V;
    uint16_t At(int x, int y) const { return V[static_cast<size_t>(y) * Width + x]; }
};

Depth16 ReadDepth16(const std::string& path) {
    Depth16 depth;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return depth;
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLOR, 0u);
    image.format = PNG_FORMAT_LINEAR_Y;
    depth.Width = static_cast<int>(image.width);
    depth.Height = static_cast<int>(image.height);
    depth.V.resize(static_cast<size_t>(depth.Width) * depth.Height);
    if (!png_image_finish_read(&image, nullptr, depth.V.data(), 0, nullptr)) return {};
    return depth;
}

// The box round the pixels above the background: left, top, right, bottom (inclusive).
std::array<int, 4> Silhouette(const Depth16& d) {
    std::array<int, 4> box = {d.Width, d.Height, -1, -1};
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x)
            if (d.At(x, y) > 0) {
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                       std::max(box[3], y)};
            }
    return box;
}

struct RenderModel : testing::Test {
    std::string Dir = MakeTempDir();
    std::string D = Dir + "/";
    void TearDown() override { RemoveTree(Dir); }
    // model IN OUT.png with options, read back.
    Depth16 Model(const std::string& in, const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {"model",    D + in, D + "depth.png", "--width", "400",
                                         "--height", "300"};
        args.insert(args.end(), options.begin(), options.end());
        std::string err;
        EXPECT_EQ(RunRender(args, &err), 0) << err;
        return ReadDepth16(D + "depth.png");
    }
};

}  // namespace

// The cube seen from the front fills a square of the shorter side less the margin on each side,
// centred; its front face is the nearest depth everywhere. Turned 45 degrees about the vertical,
// it is sqrt 2 as wide, nearest down its middle edge and halfway to the far depth (its hidden
// back edge) at its two sides. A
// sphere is nearest at its centre and its depth follows the sphere's surface out to its rim.
TEST_F(RenderModel, SilhouetteAndNearestPointWhereTheGeometryPutsThem) {
    WriteObj(D + "cube.obj", Cube());
    const Depth16 front = Model("cube.obj");
    ASSERT_EQ(front.Width, 400);
    ASSERT_EQ(front.Height, 300);
    // 300 less 2 x 15: 270 pixels, centred at (200, 150).
    EXPECT_EQ(Silhouette(front), (std::array<int, 4>{65, 15, 334, 284}));
    EXPECT_EQ(front.At(200, 150), 65535);
    EXPECT_EQ(front.At(66, 16), 65535);
    EXPECT_EQ(front.At(64, 150), 0);

    const Depth16 turned =
        Model("cube.obj", {"--yaw", "45", "--margin", "0.1", "--far-depth", "0.4"});
    const auto box = Silhouette(turned);
    // Fitted to the 240 rows the margin leaves: 240 tall, 240 wide seen at 45 degrees (its
    // diagonal over the height), so the height is the fit.
    EXPECT_EQ(box[1], 30);
    EXPECT_EQ(box[3], 269);
    EXPECT_NEAR(box[2] - box[0] + 1, 240 * std::sqrt(2.0), 1.5);
    EXPECT_NEAR(turned.At(200, 150), 65535, 300);
    // The sides' edges lie halfway between the nearest edge and the hidden farthest one.
    EXPECT_NEAR(turned.At(box[0] + 1, 150), 0.7 * 65535, 400);
    EXPECT_NEAR(turned.At(box[2] - 1, 150), 0.7 * 65535, 400);
    EXPECT_GT(turned.At(150, 150), turned.At(100, 150));

    WriteObj(D + "sphere.obj", Icosphere(4));
    const Depth16 sphere = Model("sphere.obj", {"--far-depth", "0"});
    const auto disc = Silhouette(sphere);
    EXPECT_NEAR((disc[0] + disc[2]) / 2.0, 199.5, 1);
    EXPECT_NEAR(disc[3] - disc[1] + 1, 270, 2);
    // The nearest pixel is the one over the centre.
    const auto nearest = std::max_element(sphere.V.begin(), sphere.V.end()) - sphere.V.begin();
    EXPECT_NEAR(nearest % 400, 199.5, 1);
    EXPECT_NEAR(nearest / 400, 149.5, 1);
    EXPECT_GT(sphere.V[static_cast<size_t>(nearest)], 65535 * 0.999);
    // The visible surface at r from the centre is sqrt(R^2 - r^2) nearer than the centre plane:
    // depth (1 + sqrt(1 - (r / R)^2)) / 2 with the far depth 0.
    for (const double r : {0.3, 0.6, 0.9}) {
        const int x = static_cast<int>(200 + r * 135);
        const double want = (1 + std::sqrt(1 - std::pow((x + 0.5 - 200) / 135, 2))) / 2;
        EXPECT_NEAR(sphere.At(x, 150) / 65535.0, want, 0.01) << "r " << r;
    }
}

// Yaw turns the model about the vertical axis and pitch about the horizontal, right-handed: a
// box with a step turned by the options is the depth of the same box with its vertices turned
// so; the box's long side turns away from the front. Roll turns the picture itself.
TEST_F(RenderModel, YawPitchAndRollTurnTheBox) {
    // 4 wide, 2 high, 1 deep, with a step on its left front.
    const Mesh box = Boxes({{0, 0, 0, 4, 2, 1}, {0, 0, 1, 1, 2, 2}});
    WriteObj(D + "box.obj", box);
    WriteObj(D + "yawed.obj", Moved(box, [](std::array<float, 3> v) {
                 return std::array<float, 3>{v[2], v[1], -v[0]};
             }));
    WriteObj(D + "pitched.obj", Moved(box, [](std::array<float, 3> v) {
                 return std::array<float, 3>{v[0], -v[2], v[1]};
             }));
    WriteObj(D + "rolled.obj", Moved(box, [](std::array<float, 3> v) {
                 return std::array<float, 3>{-v[1], v[0], v[2]};
             }));
    const struct {
        const char* Turned;
        std::vector<std::string> Options;
        double Aspect;  // the silhouette's width over its height
    } cases[] = {
        {"box.obj", {}, 2.0},
        {"yawed.obj", {"--yaw", "90"}, 1.0},
        {"pitched.obj", {"--pitch", "90"}, 2.0},
        {"rolled.obj", {"--roll", "90"}, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Turned);
        const Depth16 byOption = Model("box.obj", c.Options);
        const Depth16 byVertices = Model(c.Turned);
        ASSERT_EQ(byOption.V.size(), byVertices.V.size());
        size_t differ = 0;
        for (size_t i = 0; i < byOption.V.size(); ++i) {
            differ += std::abs(byOption.V[i] - byVertices.V[i]) > 2;
        }
        EXPECT_LE(differ, 400u);  // a pixel's width of the edges at most
        const auto s = Silhouette(byOption);
        EXPECT_NEAR(static_cast<double>(s[2] - s[0] + 1) / (s[3] - s[1] + 1), c.Aspect, 0.03);
    }
    // Seen from the front the step is the nearest, on the left, and the box's face halfway back
    // (depth 0.2 + 0.8 / 2). Yawed 90 degrees the box's left end comes to the front, the whole
    // silhouette at the nearest depth; yawed the other way its right end, as deep as the box
    // alone, beside the step's end a quarter of the way from the far depth (0.2 + 0.8 / 4).
    const Depth16 front = Model("box.obj");
    EXPECT_EQ(front.At(80, 150), 65535);
    EXPECT_EQ(front.At(300, 150), 39321);
    for (const char* yaw : {"90", "-90"}) {
        SCOPED_TRACE(yaw);
        const Depth16 yawed = Model("box.obj", {"--yaw", yaw});
        const auto s = Silhouette(yawed);
        const bool left = yaw[0] != '-';
        EXPECT_EQ(yawed.At(s[0] + 20, 150), left ? 65535 : 26214);
        EXPECT_EQ(yawed.At(s[2] - 20, 150), 65535);
    }
}

// One mesh written as OBJ, STL (text and binary), PLY (text and binary) and glTF 2.0 (with its
// buffer inside, beside it, and as .glb) gives the same depth, in perspective too.
TEST_F(RenderModel, EveryFormatGivesTheSameDepth) {
    const Mesh sphere = Moved(Icosphere(2), [](std::array<float, 3> v) {
        return std::array<float, 3>{v[0] * 2, v[1], v[2] + v[0] * 0.5f};
    });
    WriteObj(D + "m.obj", sphere);
    WriteStlText(D + "m-text.stl", sphere);
    WriteFileBytes(D + "m.stl", StlBytes(sphere));
    WritePly(D + "m-text.ply", sphere, false);
    WritePly(D + "m.ply", sphere, true);
    WriteFileBytes(D + "m.gltf", GltfBytes(sphere, "", false));
    WriteFileBytes(D + "m-beside.gltf", GltfBytes(sphere, "m.bin", false));
    {
        std::vector<uint8_t> glb = GltfBytes(sphere, "", true);
        WriteFileBytes(D + "m.glb", glb);
        // The buffer of m-beside.gltf: positions then indices, as in the glb's chunk.
        std::vector<uint8_t> buffer;
        for (const auto& v : sphere.V) Append(buffer, v.data(), 12);
        for (const auto& f : sphere.F) Append(buffer, f.data(), 12);
        WriteFileBytes(D + "m.bin", buffer);
    }
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--yaw", "20", "--pitch", "-30"},
          std::vector<std::string>{"--perspective", "50", "--roll", "10"}}) {
        SCOPED_TRACE(options[0]);
        const std::vector<uint16_t> reference = Model("m.obj", options).V;
        ASSERT_FALSE(reference.empty());
        for (const char* name :
             {"m-text.stl", "m.stl", "m-text.ply", "m.ply", "m.gltf", "m-beside.gltf", "m.glb"}) {
            EXPECT_EQ(Model(name, options).V, reference) << name;
        }
    }
}

// Bad models are refused naming the file, exit 1, nothing written.
TEST_F(RenderModel, BadModelsAreRefused) {
    const Mesh cube = Cube();
    WriteText(D + "empty.obj", "");
    WriteText(D + "points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    WriteText(D + "lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n");
    WriteText(D + "nan.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n");
    WriteText(D + "inf.ply",
              "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
              "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
              "end_header\n0 0 0\n1 0 0\n0 1e39 0\n3 0 1 2\n");
    WriteText(D + "flat.obj", "v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n");
    // Finite, but turned 45 degrees its corners lie beyond a float's range.
    WriteText(D + "huge.obj", "v -3e38 0 0\nv 3e38 0 0\nv 0 3e38 3e38\nf 1 2 3\n");
    const std::vector<uint8_t> stl = StlBytes(cube);
    WriteFileBytes(D + "cut.stl", std::vector<uint8_t>(stl.begin(), stl.begin() + 200));
    WriteFileBytes(D + "lies.stl", StlBytes(cube, 1000));
    WriteFileBytes(D + "header.stl", std::vector<uint8_t>(stl.begin(), stl.begin() + 60));
    const std::vector<uint8_t> ply = [&] {
        WritePly(D + "whole.ply", cube, true);
        return ReadFileBytes(D + "whole.ply");
    }();
    WriteFileBytes(D + "cut.ply", std::vector<uint8_t>(ply.begin(), ply.end() - 30));
    fs::remove(D + "whole.ply");
    // Cut short where the library stops the process (an abort), or in its header, where the
    // library never stops: each refused all the same.
    WriteText(D + "cut-text.ply",
              "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
              "property float z\nelement face 12\nproperty list uchar int vertex_indices\n"
              "end_header\n-1 -1 -1\n1 -1 -1\n-1");
    WriteText(D + "cut-header.ply", "ply\nformat binary_lit");
    WriteFileBytes(D + "missing.gltf", GltfBytes(cube, "nothere.bin", false));
    const std::vector<uint8_t> glb = GltfBytes(cube, "", true);
    WriteFileBytes(D + "cut.glb", std::vector<uint8_t>(glb.begin(), glb.begin() + glb.size() / 2));
    WriteText(D + "broken.gltf", "{\"asset\":{\"version\":\"2.0\"},\"meshes\":[");
    WriteObj(D + "cube.obj", cube);
    fs::create_directory(D + "folder.obj");
    const std::string out = D + "out.png", gif = D + "out.gif";
    const std::vector<RenderFailure> cases = {
        {{"model", D + "empty.obj", out}, 1, "empty.obj: cannot be read as a model"},
        {{"model", D + "points.obj", out}, 1, "points.obj: cannot be read as a model"},
        {{"model", D + "lines.obj", out}, 1, "lines.obj: cannot be read as a model"},
        {{"model", D + "nan.obj", out}, 1, "nan.obj: a vertex of the model is not a finite number"},
        {{"model", D + "inf.ply", out}, 1, "inf.ply: a vertex of the model is not a finite number"},
        {{"model", D + "flat.obj", out}, 1, "flat.obj: the model has no extent"},
        {{"model", D + "huge.obj", out, "--yaw", "90", "--pitch", "70", "--roll", "45"},
         1,
         "huge.obj: the model has no extent, or one too large"},
        {{"pair", D + "huge.obj", out, "--yaw", "45", "--pitch", "30"}, 1, "huge.obj: the model"},
        {{"model", D + "cut.stl", out}, 1, "cut.stl: cannot be read as a model"},
        {{"model", D + "lies.stl", out}, 1, "lies.stl: cannot be read as a model"},
        {{"model", D + "header.stl", out}, 1, "header.stl: cannot be read as a model"},
        {{"model", D + "cut.ply", out}, 1, "cut.ply: cannot be read as a model"},
        {{"model", D + "cut-text.ply", out}, 1, "cut-text.ply: cannot be read as a model: the library stopped on it"},
        {{"model", D + "cut-header.ply", out}, 1, "cut-header.ply: cannot be read as a model: the library did not finish"},
        {{"model", D + "missing.gltf", out}, 1, "missing.gltf: cannot be read as a model"},
        {{"model", D + "cut.glb", out}, 1, "cut.glb: cannot be read as a model"},
        {{"model", D + "broken.gltf", out}, 1, "broken.gltf: cannot be read as a model"},
        {{"model", D + "none.obj", out}, 1, "none.obj: no such file"},
        {{"model", D + "folder.obj", out}, 1, "folder.obj: not a 3D model"},
        {{"sirds", D + "lies.stl", out}, 1, "lies.stl: cannot be read as a model"},
        {{"sirds", D + "missing.gltf", gif, "--turntable", "4"}, 1, "missing.gltf: cannot be read"},
        {{"pair", D + "nan.obj", out}, 1, "nan.obj: a vertex of the model"},
        {{"model", D + "cube.obj", out, "--width", "20000", "--height", "20000"},
         1,
         "more than the 134217728"},
        {{"model", D + "cube.obj", out, "--margin", "0.5"}, 2, "bad --margin: 0.5 (0..0.45)"},
        {{"model", D + "cube.obj", out, "--far-depth", "-1"}, 2, "bad --far-depth"},
        {{"model", D + "cube.obj", out, "--perspective", "180"}, 2, "bad --perspective"},
        {{"model", D + "cube.obj", out, "--yaw", "north"}, 2, "bad --yaw: north is not a number"},
        {{"sirds", D + "cube.obj", out, "--turntable", "4"}, 2, "--turntable is for an animation"},
        {{"sirds", D + "cube.obj", gif, "--turntable", "0"}, 2, "bad --turntable"},
        {{"sirds", D + "cube.obj", D + "cube.obj", gif, "--turntable", "4"}, 2, "one model"},
        {{"pair", D + "cube.obj", out, "--image", D + "cube.obj"}, 2, "--image is for a depth map"},
        {{"pair", D + "cube.obj", out, "--width", "120"}, 2, "too small for the eye separation"},
        {{"pair", D + "cube.obj", D + "cube.obj"}, 2, "is the input file"},
    };
    ExpectRenderFailures(cases, Dir);
}

// The model library's file, as the dynamic loader finds it by its name; empty when it cannot.
std::string ModelLibraryFile() {
    void* library = dlopen(QUORVANTIS_MODEL_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return "";
    link_map* map = nullptr;
    std::string file;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) {
        std::error_code error;
        file = fs::canonical(map->l_name, error).string();
    }
    dlclose(library);
    return file;
}

// On a machine without the 3D model library (here a mount namespace with an empty file bound over
// it): a model, by a known extension, by its first bytes or by an extension only the library
// knows, is refused naming the file and the library, exit 1, nothing written; depth pictures and
// drawings give the same bytes as with the library. The companion does not need the library to
// start.
TEST_F(RenderModel, WithoutTheModelLibraryModelsAreRefusedAndPicturesWork) {
    if (RunBash("unshare --user --map-root-user --mount true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no mount namespace here to hide the model library in";
    }
    const std::string library = ModelLibraryFile();
    ASSERT_FALSE(library.empty()) << QUORVANTIS_MODEL_LIBRARY;
    const std::string render = RenderBin();
    const std::string headers = D + "headers";
    ASSERT_EQ(RunBash("objdump -p '" + render + "' >'" + headers + "'"), 0);
    ASSERT_EQ(RunBash("! grep -q 'NEEDED.*libassimp' '" + headers + "'"), 0)
        << "the companion is linked with the model library";

    WriteObj(D + "cube.obj", Cube());
    WriteStlText(D + "cube.data", Cube());  // a model by its first bytes
    WriteText(D + "tri.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    WriteDepthPng(D + "depth.png", 300, 200);
    ASSERT_EQ(RunRender({"depth", D + "depth.png", D + "drawing.sav"}), 0);
    WriteText(D + "empty", "");
    // A command run in a folder below the inputs', and the file it writes or the input it refuses.
    struct Case {
        std::string Command, File;
    };
    const std::vector<Case> works = {
        {"sirds ../depth.png sirds.png --seed 1", "sirds.png"},
        {"sirds ../drawing.sav drawing.png --seed 1", "drawing.png"},
        {"pair ../depth.png pair.png", "pair.png"},
        {"stereo ../drawing.sav stereo.png --seed 1", "stereo.png"},
    };
    const std::vector<Case> refused = {
        {"model ../cube.obj model.png", "../cube.obj"},
        {"sirds ../cube.obj model.png", "../cube.obj"},
        {"sirds ../cube.data model.png", "../cube.data"},
        {"pair ../cube.obj model.png", "../cube.obj"},
        {"model ../tri.off model.png", "../tri.off"},
        {"sirds ../tri.off model.png", "../tri.off"},
    };
    // A script running the commands in the folder: case i's exit status into i.status, its
    // standard error into i.err.
    const auto commands = [&](const std::string& folder) {
        std::string text = "cd '" + Dir + "' && mkdir " + folder + " && cd " + folder + "\n";
        int i = 0;
        for (const auto* cases : {&works, &refused}) {
            for (const Case& c : *cases) {
                const std::string n = std::to_string(i++);
                text += "'" + render + "' " + c.Command + " 2>" + n + ".err; echo $? >" + n +
                        ".status\n";
            }
        }
        WriteText(D + folder + ".sh", text);
        return "bash '" + D + folder + ".sh'";
    };
    ASSERT_EQ(RunBash(commands("with")), 0);
    const std::string hide = "mount --bind '" + D + "empty' '" + library + "'";
    ASSERT_EQ(RunBash("unshare --user --map-root-user --mount bash -c \"" + hide + " && " +
                      commands("without") + "\""),
              0);
    const auto ran = [&](const std::string& folder, int i, const char* ending) {
        return ReadText(D + folder + "/" + std::to_string(i) + ending);
    };
    int i = 0;
    for (const Case& c : works) {
        SCOPED_TRACE(c.Command);
        EXPECT_EQ(ran("without", i, ".status"), "0\n") << ran("without", i, ".err");
        EXPECT_EQ(ran("with", i, ".status"), "0\n") << ran("with", i, ".err");
        EXPECT_EQ(ReadFileBytes(D + "without/" + c.File), ReadFileBytes(D + "with/" + c.File));
        ++i;
    }
    for (const Case& c : refused) {
        SCOPED_TRACE(c.Command);
        EXPECT_EQ(ran("without", i, ".status"), "1\n");
        const std::string says = "quorvantis-render: " + c.File +
                                 ": cannot be read as a model: the 3D model library " +
                                 QUORVANTIS_MODEL_LIBRARY + " is not installed";
        EXPECT_EQ(ran("without", i, ".err").rfind(says, 0), 0u) << ran("without", i, ".err");
        // With the library, the same command reads the model.
        EXPECT_EQ(ran("with", i, ".status"), "0\n") << ran("with", i, ".err");
        ++i;
    }
    EXPECT_FALSE(fs::exists(D + "without/model.png"));
}

// sirds takes a model as its depth (by its name, or its first bytes under another name) at the
// size model renders it, the same stereogram as of model's depth picture; decoded, it gives back
// the model's silhouette.
TEST_F(RenderModel, ModelStereogramDecodesToItsSilhouette) {
    WriteObj(D + "cube.obj", Boxes({{-1, -1, -1, 1, 1, 1}}));
    WriteStlText(D + "cube.data", Cube());  // "solid": a model by its first bytes
    const std::vector<std::string> view = {"--width", "600", "--height",    "300",
                                           "--yaw",   "30",  "--far-depth", "0.6"};
    auto with = [&view](std::vector<std::string> args) {
        args.insert(args.end(), view.begin(), view.end());
        return args;
    };
    ASSERT_EQ(RunRender(with({"sirds", D + "cube.obj", D + "stereo.png", "--seed", "3"})), 0);
    ASSERT_EQ(RunRender(with({"sirds", D + "cube.data", D + "named.png", "--seed", "3"})), 0);
    ASSERT_EQ(RunRender(with({"model", D + "cube.obj", D + "depth.png"})), 0);
    ASSERT_EQ(RunRender({"sirds", D + "depth.png", D + "of-depth.png", "--seed", "3"}), 0);
    EXPECT_EQ(ReadFileBytes(D + "stereo.png"), ReadFileBytes(D + "of-depth.png"));
    EXPECT_EQ(ReadFileBytes(D + "named.png"), ReadFileBytes(D + "of-depth.png"));
    ASSERT_EQ(RunRender({"decode", D + "stereo.png", D + "decoded.png"}), 0);
    const PngPicture decoded = ReadPng(D + "decoded.png");
    const Depth16 depth = ReadDepth16(D + "depth.png");
    const int guide = decoded.Height - depth.Height;
    ASSERT_GT(guide, 0);
    // Away from the left band, where nothing is linked yet, and the silhouette's edges.
    int agree = 0, counted = 0;
    for (int y = 5; y < depth.Height - 5; ++y)
        for (int x = 130; x < depth.Width - 5; ++x) {
            bool edge = false;
            for (int d = -3; d <= 3; ++d) {
                edge = edge || (depth.At(x + d, y) > 0) != (depth.At(x, y) > 0) ||
                       (depth.At(x, y + d) > 0) != (depth.At(x, y) > 0);
            }
            if (edge) continue;
            const bool inside = depth.At(x, y) > 0;
            const int grey = decoded.Rgb[3 * (static_cast<size_t>(y + guide) * decoded.Width + x)];
            agree += inside == (grey > 100);
            ++counted;
        }
    ASSERT_GT(counted, 100000);
    EXPECT_GT(static_cast<double>(agree) / counted, 0.95);
}

// A turntable's frame k is the stereogram sirds makes of the model at yaw --yaw + 360 k / N: with
// the same dots, and with --fresh-dots frame k's seed + k.
TEST_F(RenderModel, TurntableFramesAreTheModelTurned) {
    WriteObj(D + "box.obj", Boxes({{0, 0, 0, 4, 2, 1}, {0, 0, 1, 1, 2, 2}}));
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "fresh dots" : "same dots");
        std::vector<std::string> args = {
            "sirds",   D + "box.obj", D + "turn.gif", "--turntable", "4",       "--yaw", "10",
            "--width", "300",         "--seed",       "5",           "--delay", "50"};
        if (fresh) args.push_back("--fresh-dots");
        ASSERT_EQ(RunRender(args), 0);
        int error = 0;
        GifFileType* gif = DGifOpenFileName((D + "turn.gif").c_str(), &error);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_EQ(gif->ImageCount, 4);
        for (int k = 0; k < 4; ++k) {
            const std::string yaw = std::to_string(10 + 90 * k);
            const std::string seed = std::to_string(5 + (fresh ? k : 0));
            ASSERT_EQ(RunRender({"sirds", D + "box.obj", D + "frame.png", "--yaw", yaw, "--width",
                                 "300", "--seed", seed}),
                      0);
            const PngPicture png = ReadPng(D + "frame.png");
            const SavedImage& image = gif->SavedImages[k];
            ASSERT_EQ(image.ImageDesc.Width, png.Width);
            ASSERT_EQ(image.ImageDesc.Height, png.Height);
            const ColorMapObject* map =
                image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
            size_t differ = 0;
            for (int p = 0; p < png.Width * png.Height; ++p) {
                const GifColorType c = map->Colors[image.RasterBits[p]];
                differ += c.Red != png.Rgb[3 * p] || c.Green != png.Rgb[3 * p + 1] ||
                          c.Blue != png.Rgb[3 * p + 2];
            }
            EXPECT_EQ(differ, 0u) << "frame " << k;
            GraphicsControlBlock control{};
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
            EXPECT_EQ(control.DelayTime, 5);
        }
        DGifCloseFile(gif, &error);
    }
}

namespace {

// The shift d (from -limit to limit) at which the right half's pixels best match the left
// half's d to the left, over rows y0..y1 and columns x0..x1 of the left half: right(x + d) =
// left(x), as the mean difference of the RGB values is least.
int BestShift(const PngPicture& pair, int x0, int x1, int y0, int y1, int limit) {
    const int half = pair.Width / 2;
    int best = 0;
    double bestError = 1e300;
    for (int d = -limit; d <= limit; ++d) {
        double error = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t row = static_cast<size_t>(y) * pair.Width;
                    error += std::abs(pair.Rgb[3 * (row + x) + c] -
                                      pair.Rgb[3 * (row + half + x + d) + c]);
                }
        if (error < bestError) bestError = error, best = d;
    }
    return best;
}

}  // namespace

// A raised square on a floor, with a picture of random colours: in the side-by-side pair the
// right view has the square s(1) = 100 pixels further right than the left view, the floor s(0)
// = 125 (at the default dpi, eye separation and depth); swapped for crossed eyes. A model's front
// face lies the same s(1) apart in its two views, its silhouette shifted whole. Every pair prints
// at the dpi.
TEST_F(RenderModel, PairDisparityIsTheEnginesSeparation) {
    constexpr int W = 400, H = 200;
    std::vector<uint8_t> grey(static_cast<size_t>(W) * H, 0), rgb(grey.size() * 3);
    for (int y = 60; y < 140; ++y)
        for (int x = 160; x < 260; ++x) grey[static_cast<size_t>(y) * W + x] = 255;
    std::mt19937 random(7);
    for (uint8_t& v : rgb) v = static_cast<uint8_t>(random());
    WriteTestPng(D + "square.png", W, H, {}, grey);
    WriteTestPng(D + "noise.png", W, H, {PNG_COLOR_TYPE_RGB, 8, false, {}}, rgb);
    const struct {
        const char* Layout;
        int Sign;
    } layouts[] = {{"--side-by-side", 1}, {"--cross", -1}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.Layout);
        ASSERT_EQ(RunRender({"pair", D + "square.png", D + "pair.png", "--image", D + "noise.png",
                             layout.Layout}),
                  0);
        const PngPicture pair = ReadPng(D + "pair.png");
        ASSERT_EQ(pair.Width, 2 * W);
        ASSERT_EQ(pair.Height, H);
        // The square seen in the left-hand picture, and the floor above it.
        const int square =
            BestShift(pair, layout.Sign > 0 ? 130 : 230, layout.Sign > 0 ? 190 : 290, 80, 120, 140);
        const int floor = BestShift(pair, 130, 250, 10, 40, 140);
        EXPECT_EQ(square, layout.Sign * 100);
        EXPECT_NEAR(floor, layout.Sign * 125, 1);
    }
    // From a model: a box's front face seen straight on, s(1) apart; its far side at the far depth.
    WriteObj(D + "box.obj", Boxes({{-1, -1, 0, 1, 1, 1}}));
    ASSERT_EQ(RunRender({"pair", D + "box.obj", D + "views.png", "--width", "600", "--height",
                         "400", "--far-depth", "0.5", "--dpi", "80"}),
              0);
    const PngPicture views = ReadPng(D + "views.png");
    ASSERT_EQ(views.Width, 1200);
    // The first lit column of each view along the middle row.
    int edges[2] = {-1, -1};
    for (int view = 0; view < 2; ++view)
        for (int x = 0; x < 600 && edges[view] < 0; ++x) {
            const size_t at = 3 * (static_cast<size_t>(200) * 1200 + view * 600 + x);
            if (views.Rgb[at] > 0) edges[view] = x;
        }
    // E = 200 pixels at 80 dpi: s(1) = 200 (2/3) / (5/3) = 80.
    EXPECT_NEAR(edges[1] - edges[0], 80, 1);
    for (const char* name : {"pair.png", "views.png"}) {
        FILE* file = std::fopen((D + name).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_read_info(png, info);
        png_uint_32 x = 0, y = 0;
        int unit = 0;
        ASSERT_TRUE(png_get_pHYs(png, info, &x, &y, &unit));
        EXPECT_EQ(x, std::string(name) == "pair.png" ? 3937u : 3150u) << name;
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
    }
}

// The anaglyph: of grey views, red from the left view and green and blue from the right; of a
// picture's colours, Dubois's least squares, which keep white white and black black and give a
// point white in one view only pure red or pure cyan.
TEST_F(RenderModel, AnaglyphChannels) {
    constexpr int W = 300, H = 100;
    std::vector<uint8_t> grey(static_cast<size_t>(W) * H, 0);
    for (int y = 30; y < 70; ++y)
        for (int x = 120; x < 180; ++x) grey[static_cast<size_t>(y) * W + x] = 200;
    WriteTestPng(D + "square.png", W, H, {}, grey);
    ASSERT_EQ(RunRender({"pair", D + "square.png", D + "pair.png"}), 0);
    ASSERT_EQ(RunRender({"pair", D + "square.png", D + "anaglyph.png", "--anaglyph"}), 0);
    const PngPicture pair = ReadPng(D + "pair.png"), anaglyph = ReadPng(D + "anaglyph.png");
    ASSERT_EQ(anaglyph.Width, W);
    bool differ = false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t at = 3 * (static_cast<size_t>(y) * W + x);
            const size_t left = 3 * (static_cast<size_t>(y) * 2 * W + x);
            const size_t right = left + 3 * W;
            ASSERT_EQ(anaglyph.Rgb[at], pair.Rgb[left]) << x << "," << y;
            ASSERT_EQ(anaglyph.Rgb[at + 1], pair.Rgb[right + 1]) << x << "," << y;
            ASSERT_EQ(anaglyph.Rgb[at + 2], pair.Rgb[right + 2]) << x << "," << y;
            differ = differ || pair.Rgb[left] != pair.Rgb[right];
        }
    EXPECT_TRUE(differ);  // the views are not one picture

    // A flat floor 500 wide with a picture black in columns 100..279, white elsewhere: the left
    // view has the black at 37..217, the right at 162..342 (s(0) / 2 = 62.5 each way).
    constexpr int Wide = 500;
    std::vector<uint8_t> floor(static_cast<size_t>(Wide) * H, 0), rgb(floor.size() * 3, 255);
    for (int y = 0; y < H; ++y)
        for (int x = 100; x < 280; ++x)
            std::fill_n(&rgb[3 * (static_cast<size_t>(y) * Wide + x)], 3, 0);
    WriteTestPng(D + "floor.png", Wide, H, {}, floor);
    WriteTestPng(D + "band.png", Wide, H, {PNG_COLOR_TYPE_RGB, 8, false, {}}, rgb);
    ASSERT_EQ(RunRender({"pair", D + "floor.png", D + "colour.png", "--anaglyph", "--image",
                         D + "band.png"}),
              0);
    const PngPicture colour = ReadPng(D + "colour.png");
    ASSERT_EQ(colour.Width, Wide);
    const struct {
        int X, R, G, B;
    } seen[] = {
        {20, 255, 255, 255},                   // white in both views
        {400, 255, 255, 255}, {190, 0, 0, 0},  // black in both
        {120, 0, 255, 255},                    // the left view's black, the right's white: cyan
        {300, 255, 0, 0},                      // the left view's white, the right's black: red
    };
    for (const auto& s : seen) {
        SCOPED_TRACE(s.X);
        const uint8_t* p = &colour.Rgb[3 * (static_cast<size_t>(50) * Wide + s.X)];
        EXPECT_NEAR(p[0], s.R, 2);
        EXPECT_NEAR(p[1], s.G, 2);
        EXPECT_NEAR(p[2], s.B, 2);
    }
}
