// The interactive program: the whole program on the real machine (SDL window).
#include "platform/driver.h"
#include "shell/shell.h"

int main() {
    // TERM, INT and HUP end the program, its drawing kept, instead of leaving it to the system.
    EndOnSignal = EndProgramOnSignal;
    CatchEndSignals();
    return RunProgram();
}
