// depth: a grey depth picture (any PNG) fitted to the canvas into a drawing file.
#pragma once

#include "render/options.h"

// The picture's rows read in turn, each fitted canvas row taken from the one it shows. Returns the
// exit status, with its message on standard error.
int RunDepth(const RenderOptions& options);
