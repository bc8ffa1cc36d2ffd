// stereo: a drawing file's stereogram exactly as Process draws it on the screen, the whole
// 640 x 350 screen or its dot field, black and white.
#pragma once

#include "render/failure.h"
#include "render/options.h"

// Nothing, or its failure.
Outcome RunStereo(const RenderOptions& options);
