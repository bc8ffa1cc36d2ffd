// Build tool: draws the program's menu icon, a square PNG, from one of its own tool icons. The
// icon file is read and put on the screen by the program's own code on the scripted machine, so
// the picture is the button the work screen shows, in the program's 16 colours.
//
// Usage: appicon ICON SIZE OUT.png, in a folder holding quorvant.dat. ICON is 1..20, SIZE the
// side in pixels (at least 22). The 20 x 16 button is enlarged by whole numbers of pixels, rows
// about 1.37 times as much as columns, so that it keeps the shape a 4:3 monitor gave the 640 x 350
// screen, in the middle of a square of the button's own face colour (its top-left pixel).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/adapter.h"
#include "platform/png.h"
#include "state/screen_setup.h"
#include "widgets/icons.h"

namespace {

constexpr int ButtonWidth = 20;
constexpr int ButtonHeight = 16;
// How much taller than wide a pixel of the 640 x 350 screen looked on a 4:3 monitor.
constexpr double PixelShape = (3.0 / ScreenHeight) / (4.0 / ScreenWidth);

int Usage() {
    std::cerr << "usage: appicon ICON SIZE OUT.png (ICON 1..20, SIZE 22..1024)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const int icon = std::atoi(argv[1]);
    const int size = std::atoi(argv[2]);
    if (icon < 1 || icon > IconCount || size < 22 || size > 1024) return Usage();

    if (!EnterProgramGraphics()) {
        std::cerr << "appicon: no graphics on the scripted machine\n";
        return 1;
    }
    LoadIcons();  // ends the tool with the program's own message when the file is wrong
    PutImage(0, 0, IconImage[icon], CopyPut);
    const uint8_t* page = PagePixels(0);

    const int rowScale = size / ButtonHeight;
    const int columnScale =
        std::max(1, std::min(size / ButtonWidth,
                             static_cast<int>(std::lround(rowScale / PixelShape))));
    const int left = (size - ButtonWidth * columnScale) / 2;
    const int top = (size - ButtonHeight * rowScale) / 2;
    std::vector<uint8_t> picture(static_cast<size_t>(size) * size, page[0]);
    for (int y = 0; y < ButtonHeight * rowScale; ++y)
        for (int x = 0; x < ButtonWidth * columnScale; ++x)
            picture[static_cast<size_t>(top + y) * size + left + x] =
                page[(y / rowScale) * ScreenWidth + x / columnScale];

    std::string reason;
    if (!WriteIndexedPng(argv[3], picture.data(), size, size, 1, FileKinds::OrdinaryOnly,
                         &reason)) {
        std::cerr << "appicon: cannot write " << argv[3] << ": " << reason << "\n";
        return 1;
    }
    return 0;
}
