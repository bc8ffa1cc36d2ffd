// Image blocks: screen rectangles captured and put back in the planar byte layout the icon file
// and the drawing files store (header W-1, H-1, then per row the strips of planes 3, 2, 1, 0).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gfx/graph.h"
#include "gfx/graph_state.h"

constexpr size_t HeaderBytes = 4;

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int64_t width = std::abs(static_cast<int>(x2) - x1) + 1;
    const int64_t height = std::abs(static_cast<int>(y2) - y1) + 1;
    const int64_t size = 6 + 4 * ((width + 7) / 8) * height;
    return size > 65535 ? 0 : static_cast<uint16_t>(size);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ImageBlock& block) {
    const int left = Graph.ViewX1 + std::min(x1, x2), top = Graph.ViewY1 + std::min(y1, y2);
    const int width = std::abs(static_cast<int>(x2) - x1) + 1;
    const int height = std::abs(static_cast<int>(y2) - y1) + 1;
    const size_t strip = static_cast<size_t>(width + 7) / 8;
    const size_t limit = block.size();
    const uint8_t header[HeaderBytes] = {
        static_cast<uint8_t>((width - 1) & 0xFF), static_cast<uint8_t>((width - 1) >> 8),
        static_cast<uint8_t>((height - 1) & 0xFF), static_cast<uint8_t>((height - 1) >> 8)};
    for (size_t i = 0; i < HeaderBytes && i < limit; ++i) block[i] = header[i];

    // Each row is packed into its four strips in one pass over its pixels, then copied into
    // the block as far as the block goes.
    const uint8_t* pixels = ActivePixels();
    std::vector<uint8_t> row(4 * strip);
    size_t offset = HeaderBytes;
    for (int r = 0; r < height && offset < limit; ++r) {
        const int sy = top + r;
        std::fill(row.begin(), row.end(), 0);
        if (sy >= 0 && sy < ScreenHeight) {
            // Pixels beyond the screen read as colour 0; the unused bits of a strip stay 0.
            const int first = std::max(0, -left), last = std::min(width, ScreenWidth - left);
            const uint8_t* line = pixels + sy * ScreenWidth;
            for (int col = first; col < last; ++col) {
                const uint8_t color = line[left + col];
                const size_t byte = static_cast<size_t>(col) / 8;
                const uint8_t mask = static_cast<uint8_t>(0x80 >> (col % 8));
                if (color & 8) row[byte] |= mask;
                if (color & 4) row[strip + byte] |= mask;
                if (color & 2) row[2 * strip + byte] |= mask;
                if (color & 1) row[3 * strip + byte] |= mask;
            }
        }
        const size_t count = std::min(row.size(), limit - offset);
        std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(count),
                  block.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += count;
    }
}

// Puts by copy, CopyPut being the one put the program makes.
void PutImage(int16_t x, int16_t y, const ImageBlock& block, int16_t /*op*/) {
    if (block.size() < HeaderBytes) return;
    const int width = (block[0] | (block[1] << 8)) + 1;
    const int height = (block[2] | (block[3] << 8)) + 1;
    const size_t strip = static_cast<size_t>(width + 7) / 8;
    const size_t rowBytes = 4 * strip;
    // Only the rows wholly present in the buffer are drawn: a block never reads past its end.
    const size_t rowsPresent = (block.size() - HeaderBytes) / rowBytes;
    const int rows = static_cast<int>(std::min<size_t>(rowsPresent, static_cast<size_t>(height)));
    const int left = Graph.ViewX1 + x, top = Graph.ViewY1 + y;
    const ClipArea area = DrawingArea();
    uint8_t* pixels = ActivePixels();
    for (int row = 0; row < rows; ++row) {
        const int sy = top + row;
        if (sy < area.Y1 || sy > area.Y2) continue;
        const uint8_t* strips = block.data() + HeaderBytes + static_cast<size_t>(row) * rowBytes;
        for (int col = 0; col < width; ++col) {
            const int sx = left + col;
            if (sx < area.X1 || sx > area.X2) continue;
            const size_t byte = static_cast<size_t>(col) / 8;
            const int mask = 0x80 >> (col % 8);
            const uint8_t color = static_cast<uint8_t>(((strips[byte] & mask) ? 8 : 0) |
                                                       ((strips[strip + byte] & mask) ? 4 : 0) |
                                                       ((strips[2 * strip + byte] & mask) ? 2 : 0) |
                                                       ((strips[3 * strip + byte] & mask) ? 1 : 0));
            pixels[sy * ScreenWidth + sx] = color;
        }
    }
    MarkActiveChanged();
}
