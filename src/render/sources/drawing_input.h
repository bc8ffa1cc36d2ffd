// A drawing file as the input of a command: the canvas block the program's Load reads.
#pragma once

#include <string>

#include "gfx/graph.h"
#include "render/failure.h"

// Reads a drawing file ("-" too); nothing when it is one, else the failure, naming the input.
Outcome ReadDrawingInput(const std::string& name, ImageBlock& block);
