// A stereogram's input file as depth: a drawing file, a grey picture (PNG or netpbm) of any
// size or a 3D model, told apart by their content (and a model by its name), made into the depth source (render/sources/depth_source.h)
// the engine's pipeline reads.
#pragma once

#include <string>

#include "render/failure.h"
#include "render/sources/depth_source.h"
#include "render/sources/model_source.h"

// Opens the input ("-" too) and tells a drawing file from a PNG or netpbm picture by its content: a
// drawing is read whole into the canvas, a picture's header only, its rows then read in turn as
// grey, 8 bits a value when the picture holds no more, else 16, each grey v taken as v / 255 or
// v / 65535. Given a scene, an input that is neither and looks like a 3D model (LooksLikeModel) is
// read as one and its depth rendered as the scene says. Nothing or the failure, naming the input.
Outcome BeginDepthSource(const std::string& name, DepthSource& source,
                         const ModelScene* scene = nullptr);

// Reads the input as a 3D model: refused, naming it, when it is a picture or does not look like a
// model (LooksLikeModel). Nothing or the failure.
Outcome ReadModelInput(const std::string& name, ModelMesh& mesh);

// Whether a named input (not "-") opens and looks like a 3D model rather than a picture.
bool IsModelInputName(const std::string& name);

// The depth of a model already read, rendered as the scene says into source. Nothing or the
// failure.
Outcome BeginModelDepthSource(const ModelMesh& mesh, const ModelScene& scene, DepthSource& source);
