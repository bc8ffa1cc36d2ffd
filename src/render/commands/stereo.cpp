// stereo: the drawing on page 0, Process's generator on page 1, the page written.
#include "render/commands/stereo.h"

#include <algorithm>
#include <vector>

#include "render/failure.h"
#include "render/faithful/faithful.h"
#include "render/render.h"
#include "render/sinks/pictures.h"
#include "render/sources/drawing_input.h"

Outcome RunStereo(const RenderOptions& options) {
    ImageBlock drawing;
    if (Outcome failed = ReadDrawingInput(options.Files[0], drawing)) return failed;
    // The drawing is read first, so an unreadable input returns before graphics mode is asked for.
    if (!OpenRenderGraphics()) return OtherFailure("graphics mode refused");
    DrawStereogram(drawing, SeedOf(options));
    const uint8_t* page = PagePixels(1);
    if (!options.Crop) {
        return WriteShapedPicture(options.Files[1], page, ScreenWidth, ScreenHeight, options.Scale,
                                  options.Aspect);
    }
    // Both crop edges are inclusive, hence the + 1: edges 10 and 19 would give 10 columns, not 9.
    const int width = CropRight - CropLeft + 1, height = CropBottom - CropTop + 1;
    std::vector<uint8_t> cropped(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Page rows lie ScreenWidth bytes apart, one byte a pixel. Copying packs them width bytes
        // apart, so the cropped buffer has no gaps between rows.
        const uint8_t* row = page + static_cast<size_t>(CropTop + y) * ScreenWidth + CropLeft;
        std::copy(row, row + width, cropped.begin() + static_cast<long>(y) * width);
    }
    return WriteShapedPicture(options.Files[1], cropped.data(), width, height, options.Scale,
                              options.Aspect);
}
