// A stereogram's input file as depth: a drawing file or a grey picture (PNG or netpbm) of any
// size, told apart by their content, made into the depth source (render/sources/depth_source.h)
// the engine's pipeline reads.
#pragma once

#include <string>

#include "render/failure.h"
#include "render/sources/depth_source.h"

// Opens the input ("-" too) and tells a drawing file from a PNG or netpbm picture by its content: a
// drawing is read whole into the canvas, a picture's header only, its rows then read in turn as
// grey, 8 bits a value when the picture holds no more, else 16, each grey v taken as v / 255 or
// v / 65535. Nothing or the failure, naming the input.
Outcome BeginDepthSource(const std::string& name, DepthSource& source);
