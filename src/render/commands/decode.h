// decode: the depth of a stereogram recovered as grey, nearest white.
#pragma once

#include "render/failure.h"
#include "render/options.h"

// Nothing, or its failure.
Outcome RunDecode(const RenderOptions& options);
