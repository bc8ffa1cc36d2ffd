// Ending the program.
#include "state/program_end.h"

[[noreturn]] void EndProgram(int exitCode) {
    throw ProgramEnded(exitCode);
}
