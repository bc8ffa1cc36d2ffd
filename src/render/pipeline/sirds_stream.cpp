// The engine's block pipeline: blocks of depth rows read, rendered and written in turn, each step
// beside the others on threads of its own.
#include "render/pipeline/sirds_stream.h"

#include <algorithm>
#include <cmath>

#include "render/pipeline/beside_step.h"
#include "sirds/threads.h"

// The rows of depth rendered at once: a few for each thread (the threads and their work are kept
// from block to block, so a block costs little to start; two blocks are held, one read while the
// other is rendered, and fewer rows a thread wait more often on the slowest, on a busy machine
// most), but never more than this many bytes unless that leaves less than a row a thread. One
// thread renders, reads and writes in turn and never waits, so it takes a row at a time, for the
// least memory.
constexpr int SirdsBlockRowsEach = 8;
constexpr int SirdsBlockRowsAlone = 1;
constexpr int64_t SirdsBlockBytes = 4 << 20;

int SirdsPictureRows(int width, int height, int outWidth, double pixelTall) {
    const double rows = std::round(static_cast<double>(height) * outWidth * pixelTall / width);
    return static_cast<int>(std::clamp(rows, 1.0, 2147483647.0));
}

std::vector<PngColor> EnginePalette(int colors) {
    std::vector<PngColor> palette(static_cast<size_t>(colors));
    for (int i = 0; i < colors; ++i) {
        const SirdsColor c = SirdsPalette(i);
        palette[static_cast<size_t>(i)] = {c.R, c.G, c.B};
    }
    return palette;
}

SirdsPaint SirdsPaintOf(const SirdsSettings& settings, const TextureTile* tile) {
    SirdsPaint paint;
    paint.Tile = tile;
    if (tile == nullptr) return paint;
    paint.Rgb = tile->Colors.empty();
    paint.TileWidth = SirdsTileWidth(settings);
    paint.TileColumnOf.resize(static_cast<size_t>(paint.TileWidth));
    for (int j = 0; j < paint.TileWidth; ++j) {
        paint.TileColumnOf[static_cast<size_t>(j)] =
            NearestSourceIndex(j, tile->Width, paint.TileWidth);
    }
    // The guide band's colour indices 0 and 1 as the output holds them.
    for (size_t i = 0; i < tile->Colors.size(); ++i) {
        if (ColorKey(tile->Colors[i]) == 0) paint.GuideIndex[0] = static_cast<uint8_t>(i);
        if (ColorKey(tile->Colors[i]) == 0xFFFFFF) paint.GuideIndex[1] = static_cast<uint8_t>(i);
    }
    return paint;
}

SirdsStream::SirdsStream(int width, int rows, bool textured, int threads)
    : Width(width),
      Rows(rows),
      Threads(SirdsThreadCount(threads)),
      Work(std::min(SirdsThreadCount(threads), rows)) {
    const int64_t rowBytes = int64_t{width} * (sizeof(float) + (textured ? sizeof(int32_t) : 1));
    Block = static_cast<int>(std::clamp<int64_t>(
        Threads == 1 ? SirdsBlockRowsAlone : int64_t{SirdsBlockRowsEach} * Threads, 1,
        std::max<int64_t>(Threads, SirdsBlockBytes / rowBytes)));
    for (SirdsBlock& b : Blocks) {
        b.Depth.resize(static_cast<size_t>(Block) * width);
        if (textured) {
            b.Sources.resize(static_cast<size_t>(Block) * width);
        } else {
            b.Dots.resize(static_cast<size_t>(Block) * width);
        }
    }
}

// The guide band's rows, in the output's colours.
static Outcome WriteGuideRows(const SirdsSettings& settings, int width, const SirdsPaint& paint,
                              const SirdsRowSink& sink) {
    std::vector<uint8_t> line(static_cast<size_t>(width));
    std::vector<uint8_t> rgbLine(paint.Rgb ? static_cast<size_t>(width) * 3 : 0);
    for (int g = 0; g < SirdsGuideRows(settings); ++g) {
        RenderSirdsGuideRow(settings, width, g, line.data());
        if (paint.Rgb) {
            for (int x = 0; x < width; ++x)
                std::fill_n(&rgbLine[x * size_t{3}], 3, line[x] ? 255 : 0);
        } else {
            for (uint8_t& v : line) v = paint.GuideIndex[v ? 1 : 0];
        }
        if (Outcome failed = sink(paint.Rgb ? rgbLine.data() : line.data())) return failed;
    }
    return std::nullopt;
}

// Writes a rendered block's rows, width pixels each: the dots themselves, or each pixel the tile's
// pixel its source shows, as an entry (into indices) or RGB (into colours). Nothing or the failure.
static Outcome WriteBlockRows(const SirdsBlock& b, int width, const SirdsPaint& paint,
                              const SirdsRowSink& sink, std::vector<uint8_t>& indices,
                              std::vector<uint8_t>& colours) {
    const TextureTile* tile = paint.Tile;
    for (int r = 0; r < b.Count; ++r) {
        const size_t offset = static_cast<size_t>(r) * width;
        if (tile == nullptr) {
            if (Outcome failed = sink(b.Dots.data() + offset)) return failed;
            continue;
        }
        const int32_t* from = b.Sources.data() + offset;
        const size_t tileRow = static_cast<size_t>((b.First + r) % tile->Height) * tile->Width;
        for (int x = 0; x < width; ++x) {
            const size_t at =
                tileRow + static_cast<size_t>(paint.TileColumnOf[from[x] % paint.TileWidth]);
            if (paint.Rgb) {
                const PngColor c = tile->Pixels[at];
                colours[x * size_t{3}] = c.R;
                colours[x * size_t{3} + 1] = c.G;
                colours[x * size_t{3} + 2] = c.B;
            } else {
                indices[x] = tile->Index[at];
            }
        }
        if (Outcome failed = sink(paint.Rgb ? colours.data() : indices.data())) return failed;
    }
    return std::nullopt;
}

// How a block's depth is read. A picture as wide as the stereogram, every column its own, is read
// as its grey straight into the block: its 8-bit rows as they are (into b.Grey, which the engine
// links from the bytes themselves, on the threads that render them, so that the one thread that
// reads does no more than it must), else made depth as they come. Anything else goes through the
// source's row of depth.
enum class BlockReading { Scaled, PictureDepth, PictureGrey };

// Reads the depth rows of the block from row `first` of the picture's `rows` into b.Depth (or
// b.Grey), each output column showing the source's column columnOf[x]. Nothing else of b is
// touched: its rows before may still be being written. Nothing or the failure.
static Outcome ReadBlockDepth(SirdsBlock& b, int first, int count, int rows, int width,
                              DepthSource& source, const std::vector<int>& columnOf,
                              BlockReading how) {
    for (int r = 0; r < count; ++r) {
        const int sourceRow = NearestSourceIndex(first + r, source.Height, rows);
        const size_t offset = static_cast<size_t>(r) * width;
        if (how == BlockReading::Scaled) {
            if (Outcome failed = DepthSourceRow(source, sourceRow)) return failed;
            float* out = b.Depth.data() + offset;
            for (int x = 0; x < width; ++x) out[x] = source.Row[columnOf[x]];
            continue;
        }
        if (how == BlockReading::PictureGrey) {
            if (Outcome failed = source.ReadGreyRow(sourceRow, b.Grey.data() + offset)) {
                return failed;
            }
        } else if (Outcome failed = source.ReadPictureRow(sourceRow, b.Depth.data() + offset)) {
            return failed;
        }
    }
    return std::nullopt;
}

Outcome StreamSirdsPicture(SirdsStream& stream, const SirdsSettings& settings, DepthSource& source,
                           const SirdsPaint& paint, const SirdsRowSink& sink) {
    const int width = stream.Width, rows = stream.Rows, block = stream.Block;
    const int threads = stream.Threads;
    const bool textured = paint.Tile != nullptr, rgb = paint.Rgb;
    const BlockReading how = !source.Picture || source.Width != width ? BlockReading::Scaled
                             : source.ReadGreyRow ? BlockReading::PictureGrey
                                 : BlockReading::PictureDepth;
    // Scaled, each output column shows the source pixel under its middle (nearest neighbour).
    std::vector<int> columnOf(how == BlockReading::Scaled ? static_cast<size_t>(width) : 0);
    for (size_t x = 0; x < columnOf.size(); ++x) {
        columnOf[x] = NearestSourceIndex(static_cast<int>(x), source.Width, width);
    }
    if (Outcome failed = WriteGuideRows(settings, width, paint, sink)) return failed;
    const auto writeBlock = [&](const SirdsBlock& b, std::vector<uint8_t>& indices,
                                std::vector<uint8_t>& colours, Outcome& why) {
        why = WriteBlockRows(b, width, paint, sink, indices, colours);
        return !why;
    };
    if (how == BlockReading::PictureGrey) {
        for (SirdsBlock& b : stream.Blocks) b.Grey.resize(b.Depth.size());
    }
    const auto readBlock = [&](SirdsBlock& b, int first, Outcome& why) {
        why = ReadBlockDepth(b, first, std::min(block, rows - first), rows, width, source, columnOf,
                             how);
        return !why;
    };
    // Blocks of rows, a few for each thread, rendered together and then written in order; the
    // source's rows are read as the block's rows come to them. With more than one thread, while a
    // block is rendered the next one's rows are read and the one before is written, each on a
    // thread of its own, so the input's decoding and the output's encoding, which no two threads
    // can share, run beside the rendering rather than before and after it.
    SirdsBlock* blocks = stream.Blocks;
    bool read = true, written = true;
    Outcome readError, writeError;
    std::vector<uint8_t> writerLine(static_cast<size_t>(width));
    std::vector<uint8_t> writerRgbLine(rgb ? static_cast<size_t>(width) * 3 : 0);
    // Read the block after the one rendered, write the one before; declared after all they use,
    // so that they are joined before any of it goes.
    BesideStep reading, writing;
    read = readBlock(blocks[0], 0, readError);
    for (int first = 0, n = 0; first < rows && read; first += block, ++n) {
        SirdsBlock& b = blocks[n % 2];
        SirdsBlock& next = blocks[(n + 1) % 2];  // its rows are still being written meanwhile
        b.First = first;
        b.Count = std::min(block, rows - first);
        if (first + block < rows) {
            RunBeside(reading, threads > 1, [&, into = &next, at = first + block] {
                read = readBlock(*into, at, readError);
            });
        }
        if (how == BlockReading::PictureGrey && textured) {
            RenderSirdsSourceRowsFrom8(settings, b.Grey.data(), width, b.Count, first,
                                       b.Sources.data(), stream.Work);
        } else if (how == BlockReading::PictureGrey) {
            RenderSirdsRowsFrom8(settings, b.Grey.data(), width, b.Count, first, b.Dots.data(),
                                 stream.Work);
        } else if (textured) {
            RenderSirdsSourceRows(settings, b.Depth.data(), width, b.Count, first, b.Sources.data(),
                                  stream.Work);
        } else {
            RenderSirdsRows(settings, b.Depth.data(), width, b.Count, first, b.Dots.data(),
                            stream.Work);
        }
        JoinBeside(writing);
        const bool ok = written;
        JoinBeside(reading);
        if (!ok || !read) break;
        // The block itself, not the name of it here, which is the next one's once this turn ends.
        RunBeside(writing, threads > 1, [&, done = &b] {
            written = writeBlock(*done, writerLine, writerRgbLine, writeError);
        });
    }
    JoinBeside(writing);
    JoinBeside(reading);
    if (!written) return writeError;
    // A picture is read to its end, so one damaged after its last row used is refused too.
    if (read && source.Picture) {
        readError = FinishDepthSource(source);
        read = !readError;
    }
    if (!read) return readError;
    return std::nullopt;
}

Outcome StreamSirdsStereogram(const EngineOptions& options, uint32_t seed, DepthSource& source,
                              const SirdsTileMaker& makeTile, const std::string& output,
                              const SirdsPictureBegin& begin, const SirdsRowSink& sink) {
    SirdsSettings settings = options.Settings;
    settings.Seed = seed;
    const int width = SirdsOutputWidth(options, source.Width);
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return OtherFailure(SirdsErrorText(error));
    const int64_t rows64 = static_cast<int64_t>(
        SirdsPictureRows(source.Width, source.Height, width, source.PixelTall));
    const int guideRows = SirdsGuideRows(settings);
    if (rows64 + guideRows > MaxSirdsRows) {
        return WriteFailure(output, "the stereogram would be " + std::to_string(width) + " x " +
                                        std::to_string(rows64 + guideRows) + " pixels, more than " +
                                        std::to_string(MaxSirdsRows) +
                                        " rows; take a smaller --width");
    }
    const int rows = static_cast<int>(rows64);
    TextureTile tileMade;
    const TextureTile* tile = nullptr;
    if (makeTile) {
        if (Outcome failed = makeTile(settings.GuideMarks, tileMade)) return failed;
        tile = &tileMade;
    }
    const SirdsPaint paint = SirdsPaintOf(settings, tile);

    SirdsPictureForm form;
    form.Width = width;
    form.Height = guideRows + rows;
    form.Rgb = paint.Rgb;
    if (!paint.Rgb) form.Palette = tile != nullptr ? tile->Colors : EnginePalette(settings.Colors);
    form.Dots = tile == nullptr;
    form.Dpi = settings.Dpi;
    if (Outcome begun = begin(form)) return begun;
    SirdsStream stream(width, rows, tile != nullptr, options.Threads);
    return StreamSirdsPicture(stream, settings, source, paint, sink);
}
