// depthmap: a drawing file's canvas itself as a picture, 401 x 241, in its 16 colours.
#pragma once

#include "render/options.h"

// Returns the exit status, with its message on standard error.
int RunDepthMap(const RenderOptions& options);
