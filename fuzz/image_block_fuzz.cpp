// Fuzz target: PutImage of any block at any position, on either page, optionally inside a
// viewport. The input is a 13-byte prefix (x, y as 16-bit little-endian words; a flag byte: bit 0
// the page, bits 1..3 unused, bit 4 a viewport, bit 5 clipping; the viewport's x1, y1, x2, y2 as
// four words) and then the block itself.
// Checks that nothing outside the block's rectangle and the drawing area changes, that the other
// page stays as it was, and that a whole block put wholly on screen reads back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "gfx/graph.h"
#include "gfx/graph_state.h"

static constexpr size_t PrefixBytes = 13;

static int16_t WordAt(const uint8_t* data) {
    return static_cast<int16_t>(data[0] | data[1] << 8);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < PrefixBytes) return 0;
    const int16_t x = WordAt(data), y = WordAt(data + 2);
    const uint8_t flags = data[4];
    const int16_t page = flags & 1;
    const ImageBlock block(data + PrefixBytes, data + size);

    StartStripedGraphics();
    if (flags & 16) {
        SetViewPort(WordAt(data + 5), WordAt(data + 7), WordAt(data + 9), WordAt(data + 11),
                    (flags & 32) != 0);
        GraphResult();
    }
    SetActivePage(page);
    const std::vector<uint8_t> before = PageCopy(page);
    const std::vector<uint8_t> other = PageCopy(static_cast<int16_t>(1 - page));
    PutImage(x, y, block, CopyPut);

    if (!SameOutside(other, static_cast<int16_t>(1 - page), 0, 0, -1, -1))
        FuzzFault("a block changed the other page");
    if (block.size() < 4) {
        if (!SameOutside(before, page, 0, 0, -1, -1))
            FuzzFault("a block without a header changed the page");
        return 0;
    }
    const long width = (block[0] | block[1] << 8) + 1L, height = (block[2] | block[3] << 8) + 1L;
    const long left = Graph.ViewX1 + x, top = Graph.ViewY1 + y;
    const ClipArea area = DrawingArea();
    if (!SameOutside(before, page, std::max<long>(left, area.X1), std::max<long>(top, area.Y1),
                     std::min<long>(left + width - 1, area.X2),
                     std::min<long>(top + height - 1, area.Y2)))
        FuzzFault("a block changed a pixel outside its rectangle or the drawing area");

    // A whole block put where every pixel lands reads back as it was, padding aside.
    const size_t strip = static_cast<size_t>(width + 7) / 8;
    const bool whole = block.size() >= 4 + 4 * strip * static_cast<size_t>(height);
    const bool landsWhole = left >= area.X1 && left + width - 1 <= area.X2 && top >= area.Y1 &&
                            top + height - 1 <= area.Y2;
    if (!whole || !landsWhole) return 0;
    ImageBlock back(4 + 4 * strip * static_cast<size_t>(height), 0);
    GetImage(x, y, static_cast<int16_t>(x + width - 1), static_cast<int16_t>(y + height - 1), back);
    const int spare = static_cast<int>(8 * strip - static_cast<size_t>(width));
    ImageBlock put(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(back.size()));
    for (size_t last = 4 + strip - 1; last < back.size(); last += strip) {
        back[last] = static_cast<uint8_t>(back[last] & (0xFF << spare));
        put[last] = static_cast<uint8_t>(put[last] & (0xFF << spare));
    }
    if (back != put) FuzzFault("a block put does not read back as it was");
    return 0;
}
