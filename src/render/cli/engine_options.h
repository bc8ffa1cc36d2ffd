// The engine's commands' options on the command line: which command takes which, their values
// parsed and checked into EngineOptions.
#pragma once

#include <string>
#include <vector>

#include "render/options.h"

enum class EngineOptionKind { NotOurs, Flag, Value };

// Whether name (an argument starting "--", without any "=value") is an option of the command, a
// flag or one taking a value.
EngineOptionKind EngineOptionKindOf(EngineCommand command, const std::string& name);
// A whole number in decimal from low to high, nothing else in text; false when it is not.
bool ParseWhole(const std::string& text, long low, long high, int& value);
// Takes one option of EngineOptionKindOf's (value "" for a flag); "" or the usage error.
std::string TakeEngineOption(const std::string& name, const std::string& value,
                             EngineOptions& options);
// Once all options are in: the checks of options together; "" or the usage error.
std::string CheckEngineOptions(EngineCommand command, const EngineOptions& options);

// Takes --delay MS into options; "" or the usage error.
std::string TakeAnimationDelay(const std::string& value, EngineOptions& options);

// The usage checks of an animation's inputs, output and options ("" when they are fine): several
// inputs need a GIF (a name ending .gif, or "-"), --delay and --fresh-dots a GIF too, and
// --fresh-dots has no dots to change with --pattern.
std::string CheckAnimationOptions(const std::vector<std::string>& inputs, const std::string& output,
                                  const EngineOptions& options);
