// sirds: a random-dot stereogram by the stereogram engine (sirds/sirds.h) of a drawing file or a
// grey depth picture, streamed through the block pipeline into a PNG.
#pragma once

#include "render/failure.h"
#include "render/options.h"

// The stereogram of Files[0] into Files[1]. Nothing, or its failure.
Outcome RunSirds(const RenderOptions& options);
