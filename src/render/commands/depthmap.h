// depthmap: a drawing file's canvas itself as a picture, 401 x 241, in its 16 colours.
#pragma once

#include "render/failure.h"
#include "render/options.h"

// Nothing, or its failure.
Outcome RunDepthMap(const RenderOptions& options);
