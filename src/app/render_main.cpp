// quorvantis-render: the command-line companion, on the replay machine (graphics without a window).
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "render/cli/command_line.h"

int main(int argc, char** argv) {
    // Memory that runs out anywhere, on a worker thread too, ends the command here; the outputs
    // begun are abandoned on the way, so nothing half-made is left.
    try {
        return RenderMain(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        std::fputs("quorvantis-render: out of memory\n", stderr);
        return 1;
    }
}
