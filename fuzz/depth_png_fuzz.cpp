// Fuzz target: any bytes as a grey depth picture, PNG or netpbm, read whole by ReadGreyPicture in
// 8-bit grey through the picture reader that decode and depth read their rows with (and row by
// row in 16 bits, as sirds reads it), fitted into the canvas by DepthCanvas and captured as the
// drawing's block.
// Checks that a refused picture leaves the caller's picture untouched and says why, that an
// accepted one stays within the size limits with one grey byte a pixel, that the fitted canvas
// holds only colours 0 and 8..15, and that its block puts back as the same canvas without
// touching anything outside the canvas on either page.
// Every whole chunk's checksum of a PNG is put right before the read, so that changed bytes reach
// the chunk and image decoders instead of stopping at the checksum test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/screen_geometry.h"
#include "fuzz_support.h"
#include "gfx/graph.h"
#include "render/faithful/faithful.h"
#include "render/render.h"
#include "render/sources/picture_reader.h"

static uint32_t Crc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// After the 8-byte signature each chunk is a 4-byte length, 4-byte type, the data and a 4-byte
// checksum of type and data; a chunk that runs past the end is left as it is.
static void RepairChecksums(std::vector<uint8_t>& png) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = static_cast<uint32_t>(png[at]) << 24 | png[at + 1] << 16 |
                                png[at + 2] << 8 | png[at + 3];
        if (length > png.size() - at - 12) break;
        const uint32_t crc = Crc32(&png[at + 4], length + 4);
        uint8_t* end = &png[at + 8 + length];
        for (int i = 0; i < 4; ++i) end[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    if (png.size() >= 8 && png[0] == 0x89) RepairChecksums(png);
    WriteScratchFile("depth.png", png.data(), png.size());
    const std::string path = ScratchPath("depth.png");
    // A picture already holding something: a refused read must leave it so.
    GreyPicture picture{3, 2, std::vector<uint8_t>(6, 77)};
    if (const Outcome failed = ReadGreyPicture(path, picture)) {
        const std::string error = FailureMessage(*failed);
        if (picture.Width != 3 || picture.Height != 2 ||
            picture.Pixels != std::vector<uint8_t>(6, 77))
            FuzzFault("a refused picture changed the caller's picture");
        if (error.compare(0, path.size(), path) != 0) FuzzFault("a refusal does not name the file");
        return 0;
    }
    if (picture.Width < 1 || picture.Height < 1 || picture.Width > MaxPictureSide ||
        picture.Height > MaxPictureSide ||
        static_cast<long>(picture.Width) * picture.Height > MaxPicturePixels)
        FuzzFault("an accepted picture is outside the size limits");
    if (picture.Pixels.size() != static_cast<size_t>(picture.Width) * picture.Height)
        FuzzFault("an accepted picture has the wrong number of pixels");

    // The same picture read in 16 bits, as sirds reads its depth: every row, the same size, and
    // each grey within rounding of the 8-bit one (v in 16 bits is about 257 times v in 8; the
    // 8-bit reading rounds its channels, their weighted sum and the alpha, at most 2 levels).
    PictureRowReader deep;
    if (BeginPictureRead(deep, path, PngRowForm::Grey16))
        FuzzFault("a picture read in 8 bits is refused in 16");
    if (deep.Width != picture.Width || deep.Height != picture.Height)
        FuzzFault("the picture has another size in 16 bits");
    std::vector<uint16_t> row(static_cast<size_t>(deep.Width));
    for (int y = 0; y < deep.Height; ++y) {
        if (ReadPictureRow(deep, row.data())) FuzzFault("a row read in 8 bits fails in 16");
        for (int x = 0; x < deep.Width; ++x) {
            const int eight = picture.Pixels[static_cast<size_t>(y) * picture.Width + x];
            if (std::abs(row[x] - eight * 257) > 3 * 257) FuzzFault("a grey differs in 16 bits");
        }
    }
    if (FinishPictureRead(deep)) FuzzFault("the end read in 8 bits fails in 16");

    const CanvasPixels canvas = DepthCanvas(picture);
    if (canvas.size() != static_cast<size_t>(CanvasColumns) * CanvasRows)
        FuzzFault("the fitted canvas has the wrong size");
    for (const uint8_t colour : canvas)
        if (colour != 0 && (colour < 8 || colour > 15))
            FuzzFault("the fitted canvas holds a colour outside 0 and 8..15");

    StartStripedGraphics();
    const std::vector<uint8_t> other = PageCopy(1);
    const std::vector<uint8_t> before = PageCopy(0);
    const ImageBlock block = CanvasToBlock(canvas);
    if (!SameOutside(before, 0, CanvasLeft, CanvasTop, CanvasRight, CanvasBottom))
        FuzzFault("capturing the canvas changed a pixel outside it");
    StartStripedGraphics();  // the block alone must bring the canvas back
    if (BlockToCanvas(block) != canvas) FuzzFault("the canvas block does not put back the same");
    if (!SameOutside(other, 1, 0, 0, -1, -1)) FuzzFault("the canvas changed page 1");
    return 0;
}
