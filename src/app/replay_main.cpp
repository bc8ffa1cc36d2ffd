// The replay tool: the whole program in the current directory on the scripted machine.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "disk/whole_number.h"
#include "platform/driver.h"
#include "platform/print_key.h"
#include "platform/replay/replay.h"
#include "render/print/print_file.h"
#include "shell/shell.h"

// Turns the command line into settings of the replay machine, loads the script into it and then
// runs the program, which takes its input from that script. The order matters: options and script
// are in place before RunProgram starts, so a bad command line or script line ends the tool before
// the program has done anything. From then on the run ends either by RunProgram returning its own
// code or by an exception from the replay machine, which ReplayMain turns into a message and an
// exit code. Only exhausted memory is left to main.
static const char* const Usage =
    "usage: quorvantis-replay [--no-graphics] [--no-mouse] [--seed N] SCRIPT\n"
    "       quorvantis-replay --help | --version\n"
    "\n"
    "Runs the program in the current directory on a scripted machine. SCRIPT has one command a\n"
    "line; blank lines and lines starting with '#' are skipped.\n"
    "\n"
    "  --no-graphics  the display fails to open\n"
    "  --no-mouse     the mouse reset answers that no driver is installed\n"
    "  --seed N       the clock reads N (0..4294967295), which seeds the random source;\n"
    "                 without it the clock reads the same fixed value every run\n"
    "  --help         this text\n"
    "  --version      the program's version\n"
    "\n"
    "Input commands, each applied at one read of the mouse or at one wait for a key that finds\n"
    "the keyboard buffer empty (compound commands take one read a step):\n"
    "  move X Y              the pointer goes to (X, Y), clamped by the driver's range\n"
    "  down [MASK]           buttons down (1 left, 2 right, 4 middle; default 1)\n"
    "  up                    all buttons up\n"
    "  click X Y             move X Y, down, up\n"
    "  drag X1 Y1 X2 Y2 [N]  move X1 Y1, down, N equal moves to (X2, Y2) (default 1), up\n"
    "  key C                 the plain key code C (0..255)\n"
    "  type TEXT             each byte of TEXT (the rest of the line) as a plain key\n"
    "  ext S                 an extended key: 0 and then the scan code S, queued together\n"
    "  wait N                N reads with nothing changed\n"
    "  close                 the user closes the window\n"
    "  signal TERM|INT|HUP   the process is sent that signal, as by kill or Ctrl-C\n"
    "\n"
    "Output commands, carried out at the program's next read after the input before them:\n"
    "  screen FILE.png       what the user sees: the visual page, with the pointer if shown\n"
    "  page P FILE.png       display page P (0 or 1) without the pointer\n"
    "  dump P FILE           display page P raw: 640 x 350 bytes, one colour index a pixel\n"
    "  tones FILE            the speaker so far: one line 'HZ MS' a step (0 Hz for silence)\n"
    "  pointer FILE          'X Y BUTTONS SHOWN PAGE XMIN XMAX YMIN YMAX'\n"
    "  snapshot              the snapshot key, as F12 or Print Screen in the window: the\n"
    "                        visual page without the pointer, 1280 x 960 (each column twice,\n"
    "                        rows at the 4:3 shape), as quorvantis-NNN.png in the current\n"
    "                        folder, NNN the lowest number from 001 whose name is free; never\n"
    "                        replaces a file. One that cannot be written is told on standard\n"
    "                        error and the run goes on\n"
    "  print                 the print key, as Shift+F12 in the window: the drawing as it\n"
    "                        stands through the stereogram engine at 300 dpi, 10 inches\n"
    "                        wide (quorvantis-render sirds SAVED.sav OUT.png --dpi 300\n"
    "                        --width-in 10 --seed N, N the clock's reading: --seed), as\n"
    "                        quorvantis-print-NNN.png, the lowest free number, as the\n"
    "                        snapshot; one that cannot be written is told on standard error\n"
    "\n"
    "Exit code: the program's own when it ends first; 0 when the script runs out while it\n"
    "still runs (\"replay: script ended\" on standard error); 2 for a bad command line, a bad\n"
    "script line or an output that cannot be written.\n";

// The longest script read: some two million commands, far beyond any session a person scripts.
constexpr size_t MaxScriptBytes = 16u << 20;

// Returns the exit code for a bad command line, so that a caller can report and leave in one
// statement.
static int UsageError(const std::string& message) {
    std::fprintf(stderr,
                 "quorvantis-replay: %s\n"
                 "usage: quorvantis-replay [--no-graphics] [--no-mouse] [--seed N] SCRIPT\n"
                 "Try 'quorvantis-replay --help' for the script commands.\n",
                 message.c_str());
    return 2;
}

static int ReplayMain(int argc, char** argv) {
    std::string scriptPath;
    // Arguments are judged from left to right and the first that decides ends the run: --help
    // after an unknown option is not reached, and an option already taken does not stop --help
    // from answering.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("quorvantis-replay %s\n", QUORVANTIS_VERSION);
            return 0;
        } else if (arg == "--no-graphics") {
            ReplaySetNoGraphics(true);
        } else if (arg == "--no-mouse") {
            ReplaySetNoMouse(true);
        } else if (arg == "--seed") {
            if (i + 1 >= argc) return UsageError("--seed needs a number");
            // The next argument is taken as the value whatever it looks like, so "--seed --help"
            // is refused as a bad number and shows no help.
            const std::string value = argv[++i];
            const std::optional<long long> seed = ParseWholeNumber(value, 0, UINT32_MAX);
            if (!seed)
                return UsageError("--seed needs a number from 0 to 4294967295, not '" + value +
                                  "'");
            // The range check above makes this cast lossless.
            ReplaySetSeed(static_cast<uint32_t>(*seed));
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is not an option and falls through as a script name. A script whose name
            // starts with "-" has to be given with a folder, as ./-name.
            return UsageError("unknown option '" + arg + "'");
        } else if (!scriptPath.empty()) {
            return UsageError("only one SCRIPT may be given");
        } else {
            scriptPath = arg;
        }
    }
    // An empty argument also ends here, since it leaves scriptPath empty.
    if (scriptPath.empty()) return UsageError("no SCRIPT given");

    // Read as every input is: a pipe or process substitution is taken, and never waited on for
    // ever; and no further than a script can sensibly be, so that /dev/zero or an endless pipe is
    // refused instead of filling the memory.
    int fd = -1;
    // Both steps below can fill this in, but the message to the user names only the script.
    std::string reason;
    std::vector<uint8_t> bytes;
    // One byte more than the limit is asked for, so that a script of exactly 16,777,216 bytes can
    // be told from a longer one. The && keeps the read from running without an open file.
    const bool read =
        OpenInputFile(scriptPath, FileKinds::StreamsToo, fd, reason) == InputResult::Ok &&
        ReadInputBytes(fd, MaxScriptBytes + 1, bytes, reason);
    // Closed before the outcome is looked at, so the early returns below leave no descriptor open;
    // -1 means that none was opened.
    if (fd >= 0) close(fd);
    if (!read) {
        std::fprintf(stderr, "replay: cannot read the script '%s'\n", scriptPath.c_str());
        return 2;
    }
    if (bytes.size() > MaxScriptBytes) {
        // The shift turns bytes into the megabytes of the message: 16,777,216 >> 20 = 16.
        std::fprintf(stderr, "replay: the script '%s' is larger than %zu MB\n", scriptPath.c_str(),
                     MaxScriptBytes >> 20);
        return 2;
    }
    // Built from the byte range and not from a C string, so a zero byte in the script does not cut
    // it short.
    const std::string text(bytes.begin(), bytes.end());
    try {
        // Needs to come before RunProgram, whose reads of the mouse and keyboard are answered from
        // the loaded commands.
        ReplayLoadScript(text);
    } catch (const ScriptError& error) {
        std::fprintf(stderr, "replay: %s: %s\n", scriptPath.c_str(), error.what());
        return 2;
    }

    // As the program in the window: TERM, INT and HUP (a script's `signal` too) end it, its
    // drawing kept.
    EndOnSignal = EndProgramOnSignal;
    // EndOnSignal is set first, so a signal that comes as soon as they are caught finds its action
    // in place.
    CatchEndSignals();
    // A script's `print`: the print key's file, byte for byte.
    SetPrintKeyAction([] { return BeginPrintOfDrawing(0); });
    try {
        // A program that ends before its script does comes back here, and its own code becomes the
        // tool's, whatever commands are left.
        const int code = RunProgram();
        std::fflush(stdout);
        return code;
    } catch (const ScriptEnded& ended) {
        // Standard output may be buffered when it goes to a file or pipe; flushing it first keeps
        // the program's text ahead of the message on standard error. The other endings do the
        // same.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", ended.what());
        // Running out of script is a normal end, since a script need not take the program to its
        // exit.
        return 0;
    } catch (const ReplayOutputError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "replay: %s: %s\n", scriptPath.c_str(), error.what());
        // Shares its code with a bad command line or script, so 2 tells a caller that the replay
        // failed and not that the script ran out.
        return 2;
    }
}

int main(int argc, char** argv) {
    // Memory that runs out anywhere ends the run here, with a message rather than an abort.
    try {
        // The handlers inside ReplayMain name only the replay machine's own exceptions, so
        // std::bad_alloc passes them and is caught here, whether it came from reading the script
        // or from the program.
        return ReplayMain(argc, argv);
    } catch (const std::bad_alloc&) {
        // Flushed here too, because the exception skipped the flush that follows RunProgram.
        std::fflush(stdout);
        std::fputs("replay: out of memory\n", stderr);
        return 1;
    }
}
