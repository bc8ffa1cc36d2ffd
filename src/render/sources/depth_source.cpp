// Depth sources: a drawing's canvas, each colour a depth, or a picture's rows through its reader.
#include "render/sources/depth_source.h"

#include <algorithm>
#include <utility>

// Turns a drawing's colours into depths and serves any kind of source one row at a time through
// source.Row. CanvasDepthSource prepares a drawing, DepthSourceRow then fills the row from the
// rendered model, the canvas or the picture's callback, and FinishDepthSource comes last. Only the
// low four bits of a colour count, so 12 and 28 both give (16 - 12) / 8 = 0.5.
float DrawingColorDepth(uint8_t color) {
    color &= 15;
    if (color == 0) return 0;
    if (color < 8) return 1;
    return static_cast<float>(16 - color) / 8.0f;
}

void CanvasDepthSource(CanvasPixels canvas, DepthSource& source) {
    source.Picture = false;
    source.Width = CanvasColumns;
    source.Height = CanvasRows;
    source.PixelTall = static_cast<double>(ShapedScreenHeight) / ScreenHeight;
    source.Canvas = std::move(canvas);
    // A short canvas is padded with background, keeping DepthSourceRow's indexing within it.
    source.Canvas.resize(static_cast<size_t>(CanvasColumns) * CanvasRows, 0);
    source.Row.assign(static_cast<size_t>(source.Width), 0);
    source.Held = -1;
    for (int c = 0; c < 256; ++c) source.ColorDepth[c] = DrawingColorDepth(static_cast<uint8_t>(c));
}

Outcome DepthSourceRow(DepthSource& source, int y) {
    if (y == source.Held) return std::nullopt;
    if (source.Model) {
        const float* whole = source.Whole.data() + static_cast<size_t>(y) * source.Width;
        std::copy(whole, whole + source.Width, source.Row.begin());
    } else if (!source.Picture) {
        const uint8_t* colors = source.Canvas.data() + static_cast<size_t>(y) * source.Width;
        for (int x = 0; x < source.Width; ++x) source.Row[x] = source.ColorDepth[colors[x]];
    } else if (Outcome failed = source.ReadPictureRow(y, source.Row.data())) {
        return failed;
    }
    // Set only after success, so a failed row is never taken for the held one.
    source.Held = y;
    return std::nullopt;
}

Outcome FinishDepthSource(DepthSource& source) {
    if (!source.Picture || !source.FinishPicture) return std::nullopt;
    return source.FinishPicture();
}
