// quorvantis-render's command line, around the renderers of render/render.h.
#pragma once

#include <string>
#include <vector>

// The whole tool: args without the program name. Writes errors on stderr and the help on stdout;
// returns 0 on success, 2 for a usage error (or an output that is an input), 1 for an input or
// output failure.
int RenderMain(const std::vector<std::string>& args);

// An input or output failure: the message on standard error, after the program's name; returns 1,
// the exit status.
int RenderFailure(const std::string& message);
