// Ending the program: from any depth of its loops, as a DOS program's exit did. The program ends
// by throwing ProgramEnded with its exit code; RunProgram (and the companion) catch it.
#pragma once

#include <stdexcept>

struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), ExitCode(code) {}
    int ExitCode;
};
[[noreturn]] void EndProgram(int exitCode);
