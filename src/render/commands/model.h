// model: the depth of a 3D model as a 16-bit grey PNG, brighter nearer, the background black.
#pragma once

#include "render/failure.h"
#include "render/options.h"

// The depth of the model Files[0] into Files[1]. Nothing, or its failure.
Outcome RunModel(const RenderOptions& options);
