// The texture tile of --pattern: any PNG or netpbm picture, read whole into 8-bit colour, with its palette when it
// has no more than 256 colours, and the reduction of a tile of more to 256 for a GIF's one palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/render.h"

// A texture tile in 8-bit colour, laid over black where it is transparent, with its distinct
// colours in the order they first appear (top row first) when there are no more than 256.
struct TextureTile {
    int Width = 0, Height = 0;
    std::vector<PngColor> Pixels;
    std::vector<PngColor> Colors;  // empty: more than 256
    std::vector<uint8_t> Index;    // each pixel's entry in Colors
};

// Reads the tile of --pattern, any PNG or netpbm picture; with guide marks their black and white join its colours.
// Nothing or the failure.
Outcome ReadTextureTile(const std::string& name, bool guideMarks, TextureTile& tile);

// The tile of a picture the caller has decoded: width x height pixels of 8-bit RGBA (rows top
// first, alpha not premultiplied), made as ReadTextureTile makes a PNG's of the same pixels. Width
// and height at least 1.
void TextureTileFromRgba(const uint8_t* rgba, int width, int height, bool guideMarks,
                         TextureTile& tile);

// A colour as one number, 0xRRGGBB. Here, not with the reader, so that the pipeline's colouring
// of a tile the caller holds needs no picture reader.
inline uint32_t ColorKey(PngColor c) {
    return static_cast<uint32_t>(c.R) << 16 | static_cast<uint32_t>(c.G) << 8 | c.B;
}

// A tile of more than 256 colours reduced to 256, or to 254 and the guide marks' black and white,
// by median cut: the box of colours (each weighted by its pixels) that spans the widest range in
// one channel is split at its weighted median along that channel until there are enough boxes,
// each giving its weighted mean; each colour then becomes its nearest entry. A colour always
// becomes the same entry, so linked pixels keep one colour.
void ReduceTileColors(TextureTile& tile, bool guideMarks);
