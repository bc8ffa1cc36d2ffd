// The print of the drawing: the canvas read from page 0 and the screen-save buffer, through the
// engine's stereogram procedure that the sirds command takes for a drawing file.
#include "render/print/print.h"

#include <algorithm>
#include <cstddef>

#include "base/screen_geometry.h"
#include "platform/adapter.h"
#include "render/sources/depth_source.h"
#include "widgets/dialogs.h"

RenderOptions PrintOptions(uint32_t seed) {
    RenderOptions options;
    options.Seed = seed;
    options.Engine.Settings.Dpi = PrintDpi;
    options.Engine.WidthInches = PrintWidthInches;
    return options;
}

// The part of an image block (header W-1, H-1, then per row the strips of planes 3, 2, 1, 0)
// that falls on the canvas, put on canvas with the block's top left at (left, top) in screen
// terms; only the rows wholly in the block.
static void PutBlockOnCanvas(const ImageBlock& block, int left, int top, CanvasPixels& canvas) {
    constexpr size_t Header = 4;
    if (block.size() < Header) return;
    const int width = (block[0] | block[1] << 8) + 1;
    const int height = (block[2] | block[3] << 8) + 1;
    const size_t strip = static_cast<size_t>(width + 7) / 8;
    const size_t rows =
        std::min<size_t>((block.size() - Header) / (4 * strip), static_cast<size_t>(height));
    for (size_t r = 0; r < rows; ++r) {
        const int y = top + static_cast<int>(r) - CanvasTop;
        if (y < 0 || y >= CanvasRows) continue;
        const uint8_t* strips = block.data() + Header + r * 4 * strip;
        for (int col = 0; col < width; ++col) {
            const int x = left + col - CanvasLeft;
            if (x < 0 || x >= CanvasColumns) continue;
            const size_t byte = static_cast<size_t>(col) / 8;
            const int mask = 0x80 >> (col % 8);
            canvas[static_cast<size_t>(y) * CanvasColumns + x] = static_cast<uint8_t>(
                ((strips[byte] & mask) ? 8 : 0) | ((strips[strip + byte] & mask) ? 4 : 0) |
                ((strips[2 * strip + byte] & mask) ? 2 : 0) |
                ((strips[3 * strip + byte] & mask) ? 1 : 0));
        }
    }
}

CanvasPixels CanvasAsItStands() {
    CanvasPixels canvas(static_cast<size_t>(CanvasColumns) * CanvasRows);
    const uint8_t* page = PagePixels(0);
    for (int y = 0; y < CanvasRows; ++y) {
        const uint8_t* from = page + static_cast<size_t>(CanvasTop + y) * ScreenWidth + CanvasLeft;
        std::transform(from, from + CanvasColumns,
                       canvas.begin() + static_cast<std::ptrdiff_t>(y) * CanvasColumns,
                       [](uint8_t c) { return static_cast<uint8_t>(c & 15); });
    }
    // An open dialog covers part of the canvas; what it covers is in the screen-save buffer, in
    // screen terms (dialogs open with the whole screen as the viewport), as the rescue puts it
    // back.
    if (!SaveUnder.empty()) PutBlockOnCanvas(SaveUnder, SaveUnderX, SaveUnderY, canvas);
    return canvas;
}

Outcome StreamPrint(const RenderOptions& options, const CanvasPixels& canvas,
                    const SirdsTileMaker& makeTile, const SirdsPictureBegin& begin,
                    const SirdsRowSink& sink) {
    DepthSource source;
    CanvasDepthSource(canvas, source);
    return StreamSirdsStereogram(options.Engine, SeedOf(options), source, makeTile, "the print",
                                 begin, sink);
}
