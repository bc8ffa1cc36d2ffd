// The program in a web page: the whole program on the web machine (src/platform/web). When it
// ends, the page shows the lines it wrote to the console with a button to start again.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <new>

#include "shell/shell.h"

EM_JS(void, WebProgramEnded, (int code), { Module.quorvantis.programEnded(code); });

int main() {
    // Emscripten's file system starts with a umask that leaves new files unreadable; the
    // program's files get what a login shell gives on the PC.
    umask(022);
    int code = 1;
    // Memory that runs out anywhere ends the program here, with a message rather than an abort.
    try {
        code = RunProgram();
    } catch (const std::bad_alloc&) {
        std::fputs("quorvantis: out of memory\n", stderr);
    }
    WebProgramEnded(code);
    return code;
}
