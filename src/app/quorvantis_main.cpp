// The interactive program: the whole program on the real machine (SDL window).
#include <cstdio>
#include <new>

#include "platform/driver.h"
#include "platform/print_key.h"
#include "render/print/print_file.h"
#include "shell/shell.h"

int main() {
    // TERM, INT and HUP end the program, its drawing kept, instead of leaving it to the system.
    EndOnSignal = EndProgramOnSignal;
    CatchEndSignals();
    // Shift+F12: the drawing through the companion's engine, on every processor, while the
    // window goes on.
    SetPrintKeyAction([] { return BeginPrintOfDrawing(0); });
    // Memory that runs out anywhere ends the program here, with a message rather than an abort.
    try {
        return RunProgram();
    } catch (const std::bad_alloc&) {
        std::fputs("quorvantis: out of memory\n", stderr);
        return 1;
    }
}
