// depth: a grey depth picture (any PNG or netpbm picture) fitted to the canvas into a drawing file.
#pragma once

#include "render/failure.h"
#include "render/options.h"

// The picture's rows read in turn, each fitted canvas row taken from the one it shows. Nothing, or
// its failure.
Outcome RunDepth(const RenderOptions& options);
