// How a command of the companion ends when an input cannot be read or the output not written.
#pragma once

#include <string>

// An input or output failure: the message on standard error, after the program's name; returns 1,
// the exit status.
int RenderFailure(const std::string& message);
