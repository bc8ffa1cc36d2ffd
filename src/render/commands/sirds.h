// sirds: a random-dot stereogram by the stereogram engine (sirds/sirds.h) of a drawing file or a
// grey depth picture, streamed through the block pipeline into a PNG.
#pragma once

#include "render/options.h"

// The stereogram of Files[0] into Files[1]. Returns the exit status, with its message on standard
// error.
int RunSirds(const RenderOptions& options);
