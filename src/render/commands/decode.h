// decode: the depth of a stereogram recovered as grey, nearest white.
#pragma once

#include "render/options.h"

// Returns the exit status, with its message on standard error.
int RunDecode(const RenderOptions& options);
