// quorvantis-render's command line: the commands and their options, parsed, checked and handed to
// the commands (render/commands/).
#pragma once

#include <string>
#include <vector>

// The whole tool: args without the program name. Writes errors on stderr and the help on stdout;
// returns 0 on success, 2 for a usage error (or an output that is an input), 1 for an input or
// output failure.
int RenderMain(const std::vector<std::string>& args);
