// 3D models as depth: a mesh read by the Open Asset Import Library (OBJ, STL, PLY, glTF and the
// other formats it reads), turned about its own centre, fitted to the picture and rasterised into
// a depth buffer, the one whole-picture memory of a model's depth. Nearer is brighter, as in every
// depth picture of the companion: the model's nearest point at depth 1, its farthest at the far
// depth, the background 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "render/failure.h"

// The default picture of a model, and the ranges of the view's settings.
constexpr int DefaultModelWidth = 1600, DefaultModelHeight = 1200;
constexpr double DefaultModelMargin = 0.05, MaxModelMargin = 0.45;
constexpr double DefaultModelFarDepth = 0.2;
constexpr double MinModelFov = 1, MaxModelFov = 170;
// The most pixels a model's picture may have: its depth buffer is 4 bytes a pixel.
constexpr int64_t MaxModelPixels = int64_t{1} << 27;
// The most triangles a model may hold.
constexpr size_t MaxModelTriangles = size_t{1} << 26;

// A model's triangles: three vertex indices each into Positions (x, y, z a vertex), all the
// scene's meshes in the scene's own frame, their node transforms applied. Colors is empty, or r,
// g, b (0..1) a vertex, from the model's first vertex colours.
struct ModelMesh {
    std::vector<float> Positions;
    std::vector<uint32_t> Triangles;
    std::vector<float> Colors;
};

// How a model is seen: turned by yaw about the vertical axis, then pitch about the horizontal one,
// then roll about the line of sight (degrees, right-handed: x to the right, y up, +z towards the
// viewer), seen from the front orthographically or, with Fov above 0, in perspective with that
// vertical field of view; fitted with Margin of the picture's shorter side on every side.
struct ModelView {
    double Yaw = 0, Pitch = 0, Roll = 0;
    double Fov = 0;
    double Margin = DefaultModelMargin;
    double FarDepth = DefaultModelFarDepth;
};

// A model's picture: the view and the size it is rendered at.
struct ModelScene {
    ModelView View;
    int Width = DefaultModelWidth, Height = DefaultModelHeight;
};

// Whether an input is to be read as a model: a name ending in an extension the library reads
// (".obj", ".stl", ".ply", ".gltf", ".glb", ...), or first bytes that say so ("ply", "glTF",
// "solid"). Standard input ("-") is never one. Only a name with another extension has the library
// loaded to ask it; when it cannot be loaded, such a name is not taken for a model.
bool LooksLikeModel(const std::string& name, const uint8_t* start, size_t count);

// The refusal of the input name, naming it and the library, when the 3D model library cannot be
// loaded and only the library could have said whether it is a model (an extension other than a
// picture's); nothing otherwise.
Outcome ModelLibraryMissing(const std::string& name);

// Reads the model file name into mesh. A file the library cannot read (or no library to read it
// with), or that holds no triangles, or a vertex of a triangle that is not a finite number, is
// refused naming the file; nothing, or the failure.
Outcome ReadModel(const std::string& name, ModelMesh& mesh);

// The box round points (x, y, z each): the least and the greatest of each, in double.
struct ModelBox {
    double Lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double Hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};
ModelBox BoxOf(const std::vector<float>& positions);

// The vertices turned as the view says about the centre of the box round them: x, y, z a vertex.
std::vector<float> TurnedPositions(const ModelMesh& mesh, const ModelView& view);

// The depth of the mesh seen as view says into depth, width x height values (rows top first),
// nearest wins; the background 0. The failure when the model has no extent to fit.
Outcome RenderModelDepth(const ModelMesh& mesh, const ModelView& view, int width, int height,
                         std::vector<float>& depth);

// ---- The rasteriser, for the depth and for views ----

// A triangle's vertices on the picture: X to the right and Y down in pixels (a pixel's centre at
// +0.5), and Q, a quantity linear across the picture that the depth buffer keeps the largest of.
struct ScreenVertices {
    std::vector<float> X, Y, Q;
};

// Fills every pixel whose centre lies inside (or on an edge of) a triangle, of either winding,
// keeping in nearest the largest Q, and in owner (when not null) the index of the triangle that
// gave it. The buffers are width x height, rows top first; nearest starts as the caller sets it.
void RasterizeTriangles(const ScreenVertices& vertices, const std::vector<uint32_t>& triangles,
                        int width, int height, float* nearest, int32_t* owner);
