// The block pipeline of the engine's stereograms: a depth source's rows scaled to the picture,
// rendered by the engine a block of rows at a time on the crew's threads while the next block is
// read and the one before written, and handed to a sink a row at a time, coloured by the engine's
// dots or a texture tile. Memory does not grow with the picture's height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/options.h"
#include "render/render.h"
#include "render/sources/depth_source.h"
#include "render/sources/texture_tile.h"
#include "sirds/sirds.h"

// The most rows a stereogram has, guide rows included: as many as its widest row has pixels.
constexpr int64_t MaxSirdsRows = MaxSirdsWidth;

// The rows of the stereogram of a picture of width x height pixels, each pixel pixelTall times as
// tall as wide (480 / 350 for a drawing as the screen shows it, 1 for a PNG), made outWidth
// pixels wide with its shape kept: round(height * outWidth * pixelTall / width), at least 1.
int SirdsPictureRows(int width, int height, int outWidth, double pixelTall);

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

// Memory for a block's rows, left as it is when it is claimed rather than filled with zeros: every
// row is written before it is read, so its pages are first touched by the threads that write them
// instead of all by the one that claims them.
template <typename T>
struct RowsAllocator {
    using value_type = T;
    RowsAllocator() = default;
    template <typename U>
    RowsAllocator(const RowsAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, size_t n) noexcept { std::allocator<T>{}.deallocate(p, n); }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    friend bool operator==(const RowsAllocator&, const RowsAllocator&) { return true; }
};
template <typename T>
using BlockRows = std::vector<T, RowsAllocator<T>>;

// A block of the stereogram's rows on its way from the input to the output: Count rows from row
// First, their depth (read as the picture's 8-bit grey, when it has the stereogram's width, and
// linked from those bytes) and then, rendered, their dots or, with a texture, their
// sources.
struct SirdsBlock {
    int First = 0, Count = 0;
    BlockRows<uint8_t> Grey;
    BlockRows<float> Depth;
    BlockRows<uint8_t> Dots;
    BlockRows<int32_t> Sources;
};

// The threads and blocks of the pipeline for pictures of width x rows (the guide band besides),
// kept from one picture to the next of that size (an animation's frames). Its fields are its own.
struct SirdsStream {
    SirdsStream(int width, int rows, bool textured, int threads);
    int Width = 0, Rows = 0, Threads = 1, Block = 1;
    SirdsRowsWork Work;
    SirdsBlock Blocks[2];
};

// Where the rows go: one row at a time, top first (Width bytes, or 3 Width for RGB); nothing or
// the failure.
using SirdsRowSink = std::function<Outcome(const uint8_t* row)>;

// The stereogram of source scaled (nearest neighbour) to the stream's width x rows, its guide band
// first, handed to sink a row at a time; the source's rows are read as the blocks come to them,
// and the picture is read to its end. Nothing, or the read's or the write's failure.
Outcome StreamSirdsPicture(SirdsStream& stream, const SirdsSettings& settings, DepthSource& source,
                           const SirdsPaint& paint, const SirdsRowSink& sink);

// What a stereogram's picture is, known before its first row: Width x Height pixels, the guide
// band's rows among them; one byte a pixel, an entry of Palette, or with Rgb three (a tile of more
// than 256 colours); its dpi; and whether its pixels are the engine's random dots, which barely
// compress, or a tile's colours.
struct SirdsPictureForm {
    int Width = 0, Height = 0;
    std::vector<PngColor> Palette;
    bool Rgb = false;
    bool Dots = true;
    double Dpi = 0;
};
// Where the form goes, before any row: the caller begins its picture there. Nothing or the
// failure.
using SirdsPictureBegin = std::function<Outcome(const SirdsPictureForm& form)>;

// The pattern's tile of a stereogram, made when the settings have been checked (read from a file,
// or copied from one the caller holds); none (an empty function) for the dots. Nothing or the
// failure.
using SirdsTileMaker = std::function<Outcome(bool guideMarks, TextureTile& tile)>;

// The stereogram of source by the engine's options (its width: --width, --width-in at the dpi,
// or the source's own; its height keeping the source's shape), the dots seeded with seed and
// coloured by the tile makeTile makes or, with none, the engine's palette; the threads
// options.Threads (0: one a processor). Its form goes to begin, then its rows, the guide band
// first, to sink. What the sirds command makes of a drawing file or a picture, and the print of
// the drawing on the screen. Nothing, or the failure of the settings (a picture that would be too
// tall names `output`), of the tile, of the read or of the write.
Outcome StreamSirdsStereogram(const EngineOptions& options, uint32_t seed, DepthSource& source,
                              const SirdsTileMaker& makeTile, const std::string& output,
                              const SirdsPictureBegin& begin, const SirdsRowSink& sink);
