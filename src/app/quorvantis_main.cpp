// The interactive program: the whole program on the real machine (SDL window).
#include <cstdio>
#include <new>

#include "shell/shell.h"

int main() {
    // Memory that runs out anywhere ends the program here, with a message rather than an abort.
    try {
        return RunProgram();
    } catch (const std::bad_alloc&) {
        std::fputs("quorvantis: out of memory\n", stderr);
        return 1;
    }
}
