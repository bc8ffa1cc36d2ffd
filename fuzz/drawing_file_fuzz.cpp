// Fuzz target: any bytes as a drawing file, read as Load reads it and put on the canvas.
// Checks that only a whole drawing (49,170 bytes or more, header 400 and 240) is accepted, that
// putting it changes nothing outside the canvas, and that the canvas then reads back as the file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/screen_geometry.h"
#include "files/drawing_file.h"
#include "fuzz_support.h"
#include "gfx/graph.h"

static constexpr size_t StripBytes = 51;  // (401 + 7) / 8: the last byte of a strip holds bit 7

static bool IsGenuineDrawing(const uint8_t* data, size_t size) {
    return size >= DrawingFileSize && (data[0] | data[1] << 8) == 400 &&
           (data[2] | data[3] << 8) == 240;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteScratchFile("drawing.sav", data, size);
    ImageBlock block;
    const DrawingReadResult result = ReadDrawingFile(ScratchPath("drawing.sav"), block);
    if ((result == DrawingReadResult::Ok) != IsGenuineDrawing(data, size))
        FuzzFault("a drawing file was judged wrongly");
    if (result != DrawingReadResult::Ok) return 0;
    if (block.size() != DrawingFileSize) FuzzFault("a drawing block has the wrong size");

    StartStripedGraphics();
    const std::vector<uint8_t> before = PageCopy(0);
    const std::vector<uint8_t> other = PageCopy(1);
    PutImage(CanvasLeft, CanvasTop, block, CopyPut);
    if (!SameOutside(before, 0, CanvasLeft, CanvasTop, CanvasRight, CanvasBottom))
        FuzzFault("a drawing changed a pixel outside the canvas");
    if (!SameOutside(other, 1, 0, 0, -1, -1)) FuzzFault("a drawing changed page 1");

    // Read back, the canvas gives the file's bytes, save the padding bits and the two spare bytes.
    ImageBlock back(DrawingFileSize, 0);
    GetImage(CanvasLeft, CanvasTop, CanvasRight, CanvasBottom, back);
    ImageBlock put = block;
    for (size_t last = 4 + StripBytes - 1; last < DrawingFileSize - 2; last += StripBytes) {
        back[last] &= 0x80;
        put[last] &= 0x80;
    }
    if (std::memcmp(back.data(), put.data(), DrawingFileSize - 2) != 0)
        FuzzFault("the canvas does not read back as the drawing put on it");
    return 0;
}
