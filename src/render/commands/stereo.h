// stereo: a drawing file's stereogram exactly as Process draws it on the screen, the whole
// 640 x 350 screen or its dot field, black and white.
#pragma once

#include "render/options.h"

// Returns the exit status, with its message on standard error.
int RunStereo(const RenderOptions& options);
