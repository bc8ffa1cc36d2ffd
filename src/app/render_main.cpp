// quorvantis-render: the command-line companion, on the replay machine (graphics without a window).
#include <string>
#include <vector>

#include "render/cli/command_line.h"

int main(int argc, char** argv) {
    return RenderMain(std::vector<std::string>(argv + 1, argv + argc));
}
