// What the sirds command reads and how it streams its rows, for the commands built on it (the
// animation): the depth rows of an input and the texture tile of --pattern, read as sirds reads
// them, and the block pipeline from the depth rows to the output's rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/png_rows.h"
#include "render/render.h"
#include "sirds/sirds.h"

// The input as depth, a row at a time: a drawing's canvas, held whole (it is small), or a PNG's
// rows read in turn as grey, 8 bits a value when the picture holds no more, else 16. A pixel is
// PixelTall times as tall as wide (a drawing as the screen shows it).
struct DepthSource {
    int Width = 0, Height = 0;
    double PixelTall = 1;
    bool Png = false;
    CanvasPixels Canvas;
    float ColorDepth[256] = {};
    PngRowReader Reader;
    std::vector<uint8_t> Grey8;
    std::vector<uint16_t> Grey16;
    std::vector<float> Row;  // the depth of row Held
    int Held = -1;
};

// Opens the input ("-" too) and tells a drawing file from a PNG by its content: a drawing is read
// whole, a PNG's header only. "" or the failure, naming the input.
std::string BeginDepthSource(const std::string& name, DepthSource& source);

// A texture tile in 8-bit colour, laid over black where it is transparent, with its distinct
// colours in the order they first appear (top row first) when there are no more than 256.
struct TextureTile {
    int Width = 0, Height = 0;
    std::vector<PngColor> Pixels;
    std::vector<PngColor> Colors;  // empty: more than 256
    std::vector<uint8_t> Index;    // each pixel's entry in Colors
};

// Reads the tile of --pattern, any PNG; with guide marks their black and white join its colours.
// "" or the failure.
std::string ReadTextureTile(const std::string& name, bool guideMarks, TextureTile& tile);

// A colour as one number, 0xRRGGBB.
uint32_t ColorKey(PngColor c);

// The first `colors` entries of the engine's palette (SirdsPalette).
std::vector<PngColor> EnginePalette(int colors);

// How the rows are coloured: the engine's dots, or with a tile the tile stretched (nearest
// neighbour) across the background's separation, as its colours' entries or, for a tile of more
// than 256 colours, as RGB. The guide band's black and white are GuideIndex's entries.
struct SirdsPaint {
    const TextureTile* Tile = nullptr;  // none: the dots
    bool Rgb = false;
    int TileWidth = 0;
    std::vector<int> TileColumnOf;
    uint8_t GuideIndex[2] = {0, 1};
};
SirdsPaint SirdsPaintOf(const SirdsSettings& settings, const TextureTile* tile);

// A block of the stereogram's rows on its way from the input to the output: Count rows from row
// First, their depth and then, rendered, their dots or, with a texture, their sources.
struct SirdsBlock {
    int First = 0, Count = 0;
    std::vector<float> Depth;
    std::vector<uint8_t> Dots;
    std::vector<int32_t> Sources;
};

// The threads and blocks of the pipeline for pictures of width x rows (the guide band besides),
// kept from one picture to the next of that size (an animation's frames). Its fields are its own.
struct SirdsStream {
    SirdsStream(int width, int rows, bool textured, int threads);
    int Width = 0, Rows = 0, Threads = 1, Block = 1;
    SirdsRowsWork Work;
    SirdsBlock Blocks[2];
};

// Where the rows go: one row at a time, top first (Width bytes, or 3 Width for RGB); false with
// the reason.
using SirdsRowSink = std::function<bool(const uint8_t* row, std::string& reason)>;

enum class SirdsStreamResult { Done, ReadFailed, WriteFailed };

// The stereogram of source scaled (nearest neighbour) to the stream's width x rows, its guide band
// first, handed to sink a row at a time; the source's rows are read as the blocks come to them,
// and a PNG is read to its end. On failure `message` is the read's failure or the write's reason.
SirdsStreamResult StreamSirdsPicture(SirdsStream& stream, const SirdsSettings& settings,
                                     DepthSource& source, const SirdsPaint& paint,
                                     const SirdsRowSink& sink, std::string& message);
