// The interactive program: the whole program on the real machine (SDL window).
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/driver.h"
#include "platform/print_key.h"
#include "render/print/print_file.h"
#include "shell/shell.h"

static const char* const Usage =
    "usage: quorvantis [--help | --version]\n"
    "\n"
    "Paint a depth map and turn it into a random-dot stereogram, in a window. The program\n"
    "takes no other arguments and works in the current folder: drawings are saved and loaded\n"
    "there, and the icon file quorvant.dat and the help file quorvant.hlp are read from there,\n"
    "or else from the copies installed with the program (share/quorvantis beside the\n"
    "program's bin folder, /usr/share/quorvantis for the Debian package).\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "In the window, Alt+Enter toggles full screen, and F12 or Print Screen saves what the\n"
    "screen shows as quorvantis-001.png, quorvantis-002.png, ... in the current folder;\n"
    "Shift+F12 (or Shift+Print Screen) prints the drawing as quorvantis-print-001.png, ...\n"
    "See quorvantis(1).\n";

// The command line: true when it asks for the program to run; otherwise the help, the version or
// the usage error has been written and exitCode holds what to return.
static bool ProgramAsked(int argc, char** argv, int& exitCode) {
    if (argc < 2) return true;
    const char* arg = argv[1];
    if (argc == 2 && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
        std::fputs(Usage, stdout);
        exitCode = 0;
    } else if (argc == 2 && std::strcmp(arg, "--version") == 0) {
        std::printf("quorvantis %s\n", QUORVANTIS_VERSION);
        exitCode = 0;
    } else {
        if (argc == 2) {
            std::fprintf(stderr, "quorvantis: unknown argument '%s'\n", arg);
        } else {
            std::fputs("quorvantis: one argument at most, --help or --version\n", stderr);
        }
        std::fputs("usage: quorvantis [--help | --version]\n"
                   "Started without arguments, it opens its window in the current folder.\n",
                   stderr);
        exitCode = 2;
    }
    return false;
}

int main(int argc, char** argv) {
    int exitCode = 0;
    if (!ProgramAsked(argc, argv, exitCode)) return exitCode;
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
