// The sirds and decode commands: options into the engine's settings, the input into depth rows (a
// drawing as the screen shows it, or a PNG's rows as they are read), and the engine's rows
// streamed into the output in blocks, so memory does not grow with the picture's height.
#include "render/sirds_commands.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "disk/careful_file.h"
#include "files/drawing_file.h"
#include "gfx/graph.h"
#include "gfx/stroked_font.h"
#include "render/command_line.h"
#include "render/png_rows.h"
#include "render/render.h"
#include "render/sirds_animation.h"
#include "render/sirds_sources.h"
#include "sirds/threads.h"

// The most rows a stereogram has, guide rows included: as many as its widest row has pixels.
constexpr int64_t MaxSirdsRows = MaxSirdsWidth;

// The rows of depth rendered at once: a few for each thread (the threads and their work are kept
// from block to block, so a block costs little to start; two blocks are held, one read while the
// other is rendered, and fewer rows a thread wait more often on the slowest), but never more than
// this many bytes unless that leaves less than a row a thread.
constexpr int SirdsBlockRowsEach = 3;
constexpr int64_t SirdsBlockBytes = 4 << 20;

// ---- Options ----

struct EngineOptionRow {
    const char* Name;
    EngineOptionKind Kind;
    bool Sirds, Decode, Text = false;  // which commands take it
};

static const EngineOptionRow EngineOptionTable[] = {
    {"--dpi", EngineOptionKind::Value, true, true},
    {"--eye-sep", EngineOptionKind::Value, true, true},
    {"--depth", EngineOptionKind::Value, true, true},
    {"--cross-eyed", EngineOptionKind::Flag, true, true},
    {"--threads", EngineOptionKind::Value, true, true},
    {"--oversample", EngineOptionKind::Value, true, false},
    {"--colors", EngineOptionKind::Value, true, false},
    {"--guide", EngineOptionKind::Flag, true, false},
    {"--no-guide", EngineOptionKind::Flag, true, false},
    {"--invert", EngineOptionKind::Flag, true, false},
    {"--width", EngineOptionKind::Value, true, false},
    {"--width-in", EngineOptionKind::Value, true, false},
    {"--pattern", EngineOptionKind::Value, true, false},
    {"--min-sep", EngineOptionKind::Value, false, true},
    {"--max-sep", EngineOptionKind::Value, false, true},
    {"--size", EngineOptionKind::Value, false, false, true},
    {"--delay", EngineOptionKind::Value, true, false},
    {"--fresh-dots", EngineOptionKind::Flag, true, false},
};

EngineOptionKind EngineOptionKindOf(EngineCommand command, const std::string& name) {
    for (const EngineOptionRow& row : EngineOptionTable) {
        if (name != row.Name) continue;
        if ((command == EngineCommand::Sirds && row.Sirds) ||
            (command == EngineCommand::Decode && row.Decode) ||
            (command == EngineCommand::Text && row.Text)) {
            return row.Kind;
        }
    }
    return EngineOptionKind::NotOurs;
}

bool ParseWhole(const std::string& text, long low, long high, int& value) {
    long number = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    if (text.empty() || ec != std::errc() || ptr != end || number < low || number > high) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// A plain decimal number: no sign but a leading minus, no "inf" or "nan", nothing after it.
static bool ParseDecimal(const std::string& text, double& value) {
    if (text.empty() || text.find_first_not_of("-0123456789.eE+") != std::string::npos) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::string TakeEngineOption(const std::string& name, const std::string& value,
                             EngineOptions& options) {
    SirdsSettings& settings = options.Settings;
    if (name == "--cross-eyed") settings.CrossEyed = true;
    if (name == "--guide") settings.GuideMarks = true;
    if (name == "--no-guide") settings.GuideMarks = false;
    if (name == "--invert") settings.InvertDepth = true;
    if (name == "--fresh-dots") options.FreshDots = true;
    if (name == "--delay") {
        const std::string problem = TakeAnimationDelay(value, options);
        if (!problem.empty()) return problem;
    }
    if (name == "--dpi" || name == "--eye-sep" || name == "--depth" || name == "--width-in") {
        double number = 0;
        if (!ParseDecimal(value, number)) return "bad " + name + ": " + value + " is not a number";
        if (name == "--dpi") settings.Dpi = number;
        if (name == "--eye-sep") settings.EyeSeparationInches = number;
        if (name == "--depth") settings.DepthOfField = number;
        if (name == "--width-in") {
            if (!(number > 0)) return "bad --width-in: " + value + " (more than 0 inches)";
            options.WidthInches = number;
        }
    }
    int whole = 0;
    if (name == "--oversample") {
        if (!ParseWhole(value, 1, MaxSirdsOversample, whole)) {
            return "bad --oversample (1..16): " + value;
        }
        settings.Oversample = whole;
    }
    if (name == "--colors") {
        if (!ParseWhole(value, 2, MaxSirdsColors, whole)) return "bad --colors (2..256): " + value;
        settings.Colors = whole;
        options.ColorsGiven = true;
    }
    if (name == "--size") {
        if (!ParseWhole(value, MinTextSize, MaxTextSize, whole)) {
            return "bad --size (" + std::to_string(MinTextSize) + ".." +
                   std::to_string(MaxTextSize) + " pixels): " + value;
        }
        options.TextSize = whole;
    }
    if (name == "--pattern") {
        if (value.empty()) return "--pattern needs a picture file";
        options.Pattern = value;
    }
    if (name == "--width") {
        if (!ParseWhole(value, 1, MaxSirdsWidth, whole)) return "bad --width (1..65536): " + value;
        options.Width = whole;
    }
    if (name == "--threads") {
        if (!ParseWhole(value, 0, 1024, whole)) return "bad --threads (0..1024): " + value;
        options.Threads = whole;
    }
    if (name == "--min-sep" || name == "--max-sep") {
        if (!ParseWhole(value, 1, MaxSirdsWidth, whole)) {
            return "bad " + name + " (1..65536 pixels): " + value;
        }
        (name == "--min-sep" ? options.MinSeparation : options.MaxSeparation) = whole;
    }
    return "";
}

// The decoder's separations: the engine's for the geometry given, then --min-sep and --max-sep.
static SirdsDecodeSettings DecodeSettingsOf(const EngineOptions& options) {
    SirdsDecodeSettings decode = SirdsDecodeSettingsFor(options.Settings);
    if (options.MinSeparation) decode.MinSeparation = *options.MinSeparation;
    if (options.MaxSeparation) decode.MaxSeparation = *options.MaxSeparation;
    return decode;
}

// The print width --width-in asks for, in pixels at the dpi.
static long InchesWidth(const EngineOptions& options) {
    return std::lround(*options.WidthInches * options.Settings.Dpi);
}

std::string CheckEngineOptions(EngineCommand command, const EngineOptions& options) {
    // The settings' own ranges; the picture's width is checked once it is known.
    const SirdsError error = CheckSirdsSettings(options.Settings, 1);
    if (error != SirdsError::None) return SirdsErrorText(error);
    if (command == EngineCommand::Sirds && options.Width && options.WidthInches) {
        return "give --width or --width-in, not both";
    }
    if (command == EngineCommand::Sirds && options.Pattern && options.ColorsGiven) {
        return "give --pattern or --colors, not both (a texture brings its own colours)";
    }
    if (options.WidthInches) {
        const long width = InchesWidth(options);
        if (width < 1 || width > MaxSirdsWidth) {
            return "bad --width-in: " + std::to_string(width) + " pixels at the dpi, not 1..65536";
        }
    }
    if (command == EngineCommand::Decode) {
        const SirdsDecodeSettings decode = DecodeSettingsOf(options);
        const SirdsError bad = CheckSirdsDecodeSettings(decode, MaxSirdsWidth);
        if (bad != SirdsError::None) {
            return std::string(SirdsErrorText(bad)) + " (the separations are " +
                   std::to_string(decode.MinSeparation) + " to " +
                   std::to_string(decode.MaxSeparation) + ")";
        }
    }
    return "";
}

// ---- The depth picture ----

float DrawingColorDepth(uint8_t color) {
    color &= 15;
    if (color == 0) return 0;
    if (color < 8) return 1;
    return static_cast<float>(16 - color) / 8.0f;
}

int SirdsPictureRows(int width, int height, int outWidth, double pixelTall) {
    const double rows = std::round(static_cast<double>(height) * outWidth * pixelTall / width);
    return static_cast<int>(std::clamp(rows, 1.0, 2147483647.0));
}

static bool HasPngSignature(uint8_t (&bytes)[8], size_t count) {
    return count == 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

// Opens an input of the engine's commands ("-" too); "" or the failure, `kind` naming what the
// input should have been.
static std::string OpenEngineInput(const std::string& name, const std::string& kind, int& fd) {
    std::string reason;
    switch (OpenInputFile(name, FileKinds::StreamsToo, fd, reason)) {
        case InputResult::Ok:
            return "";
        case InputResult::Missing:
            if (reason.rfind("no such file", 0) == 0) return name + ": no such file";
            return name + ": not " + kind + " (" + reason + ")";
        case InputResult::NotOrdinary:
            return name + ": not " + kind + " (" + reason + ")";
        case InputResult::Unreadable:
            break;
    }
    return name + ": cannot be read: " + reason;
}

// Reads up to `want` bytes from the start of fd, fewer only when the input ends; "" or the failure.
static std::string ReadStart(int fd, const std::string& name, uint8_t* bytes, size_t want,
                             size_t& got) {
    got = 0;
    while (got < want) {
        const ssize_t n = read(fd, bytes + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return name + ": cannot be read: " + SystemReason(errno);
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return "";
}

// Opens a picture input and reads its first 8 bytes, which tell a PNG; "" or the failure. On
// success fd is open and the caller's to close.
static std::string OpenPictureInput(const std::string& name, const std::string& kind, int& fd,
                                    uint8_t (&start)[8], size_t& got) {
    const std::string problem = OpenEngineInput(name, kind, fd);
    if (!problem.empty()) return problem;
    const std::string read = ReadStart(fd, name, start, 8, got);
    if (!read.empty()) close(fd);
    return read;
}

std::string BeginDepthSource(const std::string& name, DepthSource& source) {
    int fd = -1;
    uint8_t start[8];
    size_t got = 0;
    const std::string problem =
        OpenPictureInput(name, "a drawing file or a picture", fd, start, got);
    if (!problem.empty()) return problem;
    if (HasPngSignature(start, got)) {
        std::string error;
        if (!BeginPngReadOn(source.Reader, fd, start, got, name, PngRowForm::Depth, error)) {
            return error;
        }
        source.Png = true;
        source.Width = source.Reader.Width;
        source.Height = source.Reader.Height;
        if (source.Reader.Form == PngRowForm::Grey8) {
            source.Grey8.resize(static_cast<size_t>(source.Width));
        } else {
            source.Grey16.resize(static_cast<size_t>(source.Width));
        }
        source.Row.resize(static_cast<size_t>(source.Width));
        return "";
    }
    // As the drawing file's reader tells one: its size and its block's two header words.
    std::vector<uint8_t> bytes(DrawingFileSize);
    std::copy(start, start + got, bytes.begin());
    size_t rest = 0;
    const std::string read =
        got < 8 ? "" : ReadStart(fd, name, bytes.data() + got, bytes.size() - got, rest);
    close(fd);  // "-" is a copy of standard input's descriptor
    if (!read.empty()) return read;
    if (got + rest < DrawingFileSize || (bytes[0] | bytes[1] << 8) != DrawingWidthWord ||
        (bytes[2] | bytes[3] << 8) != DrawingHeightWord) {
        return name + ": neither a drawing file nor a PNG picture";
    }
    if (!OpenRenderGraphics()) return "graphics mode refused";
    source.Width = CanvasWidth;
    source.Height = CanvasHeight;
    source.PixelTall = static_cast<double>(ShapedScreenHeight) / ScreenHeight;
    source.Canvas = BlockToCanvas(ImageBlock(bytes.begin(), bytes.end()));
    source.Row.resize(static_cast<size_t>(source.Width));
    for (int c = 0; c < 256; ++c) source.ColorDepth[c] = DrawingColorDepth(static_cast<uint8_t>(c));
    return "";
}

// Makes source.Row the depth of row y, which is never above the row asked for before: a PNG's rows
// are read in turn up to it, its greys v taken as v / 255 or v / 65535. False with the message.
static bool DepthSourceRow(DepthSource& source, int y, std::string& error) {
    if (y == source.Held) return true;
    if (!source.Png) {
        const uint8_t* colors = source.Canvas.data() + static_cast<size_t>(y) * source.Width;
        for (int x = 0; x < source.Width; ++x) source.Row[x] = source.ColorDepth[colors[x]];
    } else {
        const bool eight = source.Reader.Form == PngRowForm::Grey8;
        while (source.Reader.NextRow <= y) {
            if (!(eight ? ReadPngRow(source.Reader, source.Grey8.data(), error)
                        : ReadPngRow(source.Reader, source.Grey16.data(), error))) {
                return false;
            }
        }
        if (eight) {
            SirdsDepthFrom8(source.Grey8.data(), source.Width, source.Row.data());
        } else {
            SirdsDepthFrom16(source.Grey16.data(), source.Width, source.Row.data());
        }
    }
    source.Held = y;
    return true;
}

// ---- Texture tiles ----

uint32_t ColorKey(PngColor c) {
    return static_cast<uint32_t>(c.R) << 16 | static_cast<uint32_t>(c.G) << 8 | c.B;
}

// The entry of c in the tile's colours, added when new; false once there would be more than 256.
static bool TileColorIndex(TextureTile& tile, std::unordered_map<uint32_t, int>& indexOf,
                           PngColor c, uint8_t& index) {
    const auto found = indexOf.find(ColorKey(c));
    if (found != indexOf.end()) {
        index = static_cast<uint8_t>(found->second);
        return true;
    }
    if (tile.Colors.size() >= 256) return false;
    index = static_cast<uint8_t>(tile.Colors.size());
    indexOf.emplace(ColorKey(c), index);
    tile.Colors.push_back(c);
    return true;
}

// Reads the tile of --pattern, any PNG, whole; with guide marks their black and white join its
// colours. "" or the failure.
std::string ReadTextureTile(const std::string& name, bool guideMarks, TextureTile& tile) {
    int fd = -1;
    uint8_t start[8];
    size_t got = 0;
    const std::string problem = OpenPictureInput(name, "a picture", fd, start, got);
    if (!problem.empty()) return problem;
    if (!HasPngSignature(start, got)) {
        close(fd);
        return name + ": not a PNG picture";
    }
    PngRowReader reader;
    std::string error;
    if (!BeginPngReadOn(reader, fd, start, got, name, PngRowForm::Rgba16, error)) return error;
    tile.Width = reader.Width;
    tile.Height = reader.Height;
    const size_t count = static_cast<size_t>(tile.Width) * tile.Height;
    std::vector<uint16_t> rgba(static_cast<size_t>(tile.Width) * 4);
    tile.Pixels.resize(count);
    for (int y = 0; y < tile.Height; ++y) {
        if (!ReadPngRow(reader, rgba.data(), error)) {
            EndPngRead(reader);
            return error;
        }
        for (int x = 0; x < tile.Width; ++x) {
            const uint16_t* p = &rgba[static_cast<size_t>(x) * 4];
            // Laid over black, then from 16 bits to 8 (257 v back to v).
            const auto eight = [&](uint16_t v) {
                const uint64_t over = (static_cast<uint64_t>(v) * p[3] + 32767u) / 65535u;
                return static_cast<uint8_t>((over + 128u) / 257u);
            };
            tile.Pixels[static_cast<size_t>(y) * tile.Width + x] = {eight(p[0]), eight(p[1]),
                                                                    eight(p[2])};
        }
    }
    if (!FinishPngRead(reader, error)) return error;
    std::unordered_map<uint32_t, int> indexOf;
    tile.Index.resize(count);
    bool fits = true;
    for (size_t i = 0; i < count && fits; ++i) {
        fits = TileColorIndex(tile, indexOf, tile.Pixels[i], tile.Index[i]);
    }
    uint8_t unused = 0;
    if (fits && guideMarks) {
        fits = TileColorIndex(tile, indexOf, PngColor{0, 0, 0}, unused) &&
               TileColorIndex(tile, indexOf, PngColor{255, 255, 255}, unused);
    }
    // A palette holds at least two colours.
    if (fits && tile.Colors.size() < 2) {
        const PngColor other =
            ColorKey(tile.Colors[0]) == 0 ? PngColor{255, 255, 255} : PngColor{0, 0, 0};
        TileColorIndex(tile, indexOf, other, unused);
    }
    if (!fits) {
        tile.Colors.clear();
        tile.Index.clear();
    }
    return "";
}

// ---- sirds ----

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
    Block = static_cast<int>(
        std::clamp<int64_t>(int64_t{SirdsBlockRowsEach} * Threads, 1,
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

SirdsStreamResult StreamSirdsPicture(SirdsStream& stream, const SirdsSettings& settings,
                                     DepthSource& source, const SirdsPaint& paint,
                                     const SirdsRowSink& sink, std::string& message) {
    const int width = stream.Width, rows = stream.Rows, block = stream.Block;
    const int threads = stream.Threads;
    const bool textured = paint.Tile != nullptr, rgb = paint.Rgb;
    // Each output column shows the source pixel under its middle (nearest neighbour).
    std::vector<int> columnOf(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        columnOf[static_cast<size_t>(x)] = NearestSourceIndex(x, source.Width, width);
    }
    std::vector<uint8_t> line(static_cast<size_t>(width));
    std::vector<uint8_t> rgbLine(rgb ? static_cast<size_t>(width) * 3 : 0);
    for (int g = 0; g < SirdsGuideRows(settings); ++g) {
        RenderSirdsGuideRow(settings, width, g, line.data());
        if (rgb) {
            for (int x = 0; x < width; ++x)
                std::fill_n(&rgbLine[x * size_t{3}], 3, line[x] ? 255 : 0);
        } else {
            for (uint8_t& v : line) v = paint.GuideIndex[v ? 1 : 0];
        }
        if (!sink(rgb ? rgbLine.data() : line.data(), message)) {
            return SirdsStreamResult::WriteFailed;
        }
    }
    const TextureTile* tile = paint.Tile;
    // Writes a rendered block's rows; false with the reason.
    const auto writeBlock = [&](const SirdsBlock& b, std::vector<uint8_t>& indices,
                                std::vector<uint8_t>& colours, std::string& why) {
        for (int r = 0; r < b.Count; ++r) {
            const size_t offset = static_cast<size_t>(r) * width;
            if (!textured) {
                if (!sink(b.Dots.data() + offset, why)) return false;
                continue;
            }
            const int32_t* from = b.Sources.data() + offset;
            const size_t tileRow = static_cast<size_t>((b.First + r) % tile->Height) * tile->Width;
            for (int x = 0; x < width; ++x) {
                const size_t at =
                    tileRow + static_cast<size_t>(paint.TileColumnOf[from[x] % paint.TileWidth]);
                if (rgb) {
                    const PngColor c = tile->Pixels[at];
                    colours[x * size_t{3}] = c.R;
                    colours[x * size_t{3} + 1] = c.G;
                    colours[x * size_t{3} + 2] = c.B;
                } else {
                    indices[x] = tile->Index[at];
                }
            }
            if (!sink(rgb ? colours.data() : indices.data(), why)) return false;
        }
        return true;
    };
    // Reads the depth rows of the block from row `first` into b.Depth; false with the message.
    // Nothing else of b is touched: its rows before may still be being written.
    const auto readBlock = [&](SirdsBlock& b, int first, std::string& why) {
        for (int r = 0; r < std::min(block, rows - first); ++r) {
            const int sourceRow = NearestSourceIndex(first + r, source.Height, rows);
            if (!DepthSourceRow(source, sourceRow, why)) return false;
            float* out = b.Depth.data() + static_cast<size_t>(r) * width;
            if (width == source.Width) {  // every column its own: a plain copy
                std::copy(source.Row.begin(), source.Row.end(), out);
            } else {
                for (int x = 0; x < width; ++x) out[x] = source.Row[columnOf[x]];
            }
        }
        return true;
    };
    // Blocks of rows, a few for each thread, rendered together and then written in order; the
    // source's rows are read as the block's rows come to them. With more than one thread, while a
    // block is rendered the next one's rows are read and the one before is written, each on a
    // thread of its own, so the input's decoding and the output's encoding, which no two threads
    // can share, run beside the rendering rather than before and after it.
    // Runs step on a thread of its own when there are threads to spare, else here at once.
    const auto beside = [&](std::thread& thread, const auto& step) {
        if (threads > 1) {
            try {
                thread = std::thread(step);
                return;
            } catch (const std::system_error&) {
                // No thread for it: it is done here.
            }
        }
        step();
    };
    SirdsBlock* blocks = stream.Blocks;
    std::thread reading, writing;  // read the block after the one rendered, write the one before
    bool read = true, written = true;
    std::string readError, writeReason;
    std::vector<uint8_t> writerLine(line.size()), writerRgbLine(rgbLine.size());
    read = readBlock(blocks[0], 0, readError);
    for (int first = 0, n = 0; first < rows && read; first += block, ++n) {
        SirdsBlock& b = blocks[n % 2];
        SirdsBlock& next = blocks[(n + 1) % 2];  // its rows are still being written meanwhile
        b.First = first;
        b.Count = std::min(block, rows - first);
        if (first + block < rows) {
            beside(reading, [&, into = &next, at = first + block] {
                read = readBlock(*into, at, readError);
            });
        }
        if (textured) {
            RenderSirdsSourceRows(settings, b.Depth.data(), width, b.Count, first, b.Sources.data(),
                                  stream.Work);
        } else {
            RenderSirdsRows(settings, b.Depth.data(), width, b.Count, first, b.Dots.data(),
                            stream.Work);
        }
        if (writing.joinable()) writing.join();
        const bool ok = written;
        if (reading.joinable()) reading.join();
        if (!ok || !read) break;
        // The block itself, not the name of it here, which is the next one's once this turn ends.
        beside(writing, [&, done = &b] {
            written = writeBlock(*done, writerLine, writerRgbLine, writeReason);
        });
    }
    if (writing.joinable()) writing.join();
    if (reading.joinable()) reading.join();
    if (!written) {
        message = writeReason;
        return SirdsStreamResult::WriteFailed;
    }
    // A PNG is read to its end, so a picture damaged after its last row used is refused too.
    if (read && source.Png) read = FinishPngRead(source.Reader, readError);
    if (!read) {
        message = readError;
        return SirdsStreamResult::ReadFailed;
    }
    return SirdsStreamResult::Done;
}

int SirdsOutputWidth(const EngineOptions& options, int sourceWidth) {
    if (options.WidthInches) return static_cast<int>(InchesWidth(options));
    return options.Width.value_or(sourceWidth);
}

int RunSirdsCommand(const std::string& input, const std::string& output, EngineOptions options,
                    uint32_t seed) {
    SirdsSettings& settings = options.Settings;
    settings.Seed = seed;
    DepthSource source;
    const std::string problem = BeginDepthSource(input, source);
    if (!problem.empty()) return RenderFailure(problem);

    const int width = SirdsOutputWidth(options, source.Width);
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return RenderFailure(SirdsErrorText(error));
    const int64_t rows64 = static_cast<int64_t>(
        SirdsPictureRows(source.Width, source.Height, width, source.PixelTall));
    const int guideRows = SirdsGuideRows(settings);
    if (rows64 + guideRows > MaxSirdsRows) {
        return RenderFailure("cannot write " + output + ": the stereogram would be " +
                             std::to_string(width) + " x " + std::to_string(rows64 + guideRows) +
                             " pixels, more than " + std::to_string(MaxSirdsRows) +
                             " rows; take a smaller --width");
    }
    const int rows = static_cast<int>(rows64);

    TextureTile tile;
    const bool textured = options.Pattern.has_value();
    if (textured) {
        const std::string bad = ReadTextureTile(*options.Pattern, settings.GuideMarks, tile);
        if (!bad.empty()) return RenderFailure(bad);
    }
    const SirdsPaint paint = SirdsPaintOf(settings, textured ? &tile : nullptr);

    PngRowWriter writer;
    std::string reason;
    const bool begun = paint.Rgb
                           ? BeginPngRgbRows(writer, output, width, guideRows + rows, reason)
                           : BeginPngRows(writer, output, width, guideRows + rows,
                                          textured ? tile.Colors : EnginePalette(settings.Colors),
                                          reason, textured ? PngDeflate::Small : PngDeflate::Quick);
    if (!begun) return RenderFailure("cannot write " + output + ": " + reason);
    SirdsStream stream(width, rows, textured, options.Threads);
    const SirdsStreamResult result = StreamSirdsPicture(
        stream, settings, source, paint,
        [&writer](const uint8_t* row, std::string& why) { return WritePngRow(writer, row, why); },
        reason);
    if (result != SirdsStreamResult::Done) {
        AbandonPngRows(writer);
        return RenderFailure(result == SirdsStreamResult::WriteFailed
                                 ? "cannot write " + output + ": " + reason
                                 : reason);
    }
    if (!FinishPngRows(writer, reason))
        return RenderFailure("cannot write " + output + ": " + reason);
    return 0;
}

// Writes width x height greys (rows top first) as an 8-bit grey PNG: 0, or 1 with the message.
static int WriteGreyPicture(const std::string& output, const uint8_t* grey, int width, int height) {
    PngRowWriter writer;
    std::string reason;
    if (!BeginPngRows(writer, output, width, height, {}, reason)) {
        return RenderFailure("cannot write " + output + ": " + reason);
    }
    for (int y = 0; y < height; ++y) {
        if (!WritePngRow(writer, grey + static_cast<size_t>(y) * width, reason)) {
            AbandonPngRows(writer);
            return RenderFailure("cannot write " + output + ": " + reason);
        }
    }
    if (!FinishPngRows(writer, reason)) {
        return RenderFailure("cannot write " + output + ": " + reason);
    }
    return 0;
}

// ---- decode ----

int RunDecodeCommand(const std::string& input, const std::string& output,
                     const EngineOptions& options) {
    GreyPicture picture;
    std::string error;
    if (!ReadGreyPng(input, picture, error)) return RenderFailure(error);
    const SirdsDecodeSettings decode = DecodeSettingsOf(options);
    if (CheckSirdsDecodeSettings(decode, picture.Width) != SirdsError::None) {
        return RenderFailure(input + ": " + std::to_string(picture.Width) +
                             " pixels wide, too narrow for separations up to " +
                             std::to_string(decode.MaxSeparation) +
                             " (the largest must be less than the width; see --max-sep)");
    }
    std::vector<uint8_t> grey(picture.Pixels.size());
    DecodeSirdsPicture(decode, picture.Pixels.data(), picture.Width, picture.Height, grey.data(),
                       options.Threads);
    return WriteGreyPicture(output, grey.data(), picture.Width, picture.Height);
}

// ---- text ----

// The glyph of a character in the font, or -1 for one it lacks (which is left out, as OutTextXY
// leaves it out).
static int TextGlyph(const StrokedFont& font, unsigned char c) {
    const int index = static_cast<int>(c) - font.FirstChar;
    return index >= 0 && index < font.GlyphCount ? index : -1;
}

// Calls point(u, v, penDown) for every stroke point of the text in font units, glyph by glyph,
// each glyph starting at the sum of the advances before it.
template <typename Point>
static void ForEachTextPoint(const StrokedFont& font, const std::string& text, const Point& point) {
    int advanced = 0;
    for (unsigned char c : text) {
        const int index = TextGlyph(font, c);
        if (index < 0) continue;
        for (int k = font.GlyphStart[index]; k < font.GlyphStart[index + 1]; ++k) {
            const StrokePoint& p = font.Points[k];
            point(advanced + static_cast<double>(p.X) / StrokeUnit,
                  static_cast<double>(p.Y) / StrokeUnit, p.PenDown);
        }
        advanced += font.Advances[index];
    }
}

TextDepthLayout LayOutTextDepth(const std::string& text, int size) {
    const StrokedFont& font = TriplexFontData;
    TextDepthLayout layout;
    layout.Scale = static_cast<double>(size) / font.CapHeight;
    layout.Brush = std::max(1.0, std::round(size / 12.0));
    layout.Margin = static_cast<int>(std::lround(size / 2.0));
    int advances = 0;
    for (unsigned char c : text) {
        const int index = TextGlyph(font, c);
        if (index >= 0) advances += font.Advances[index];
    }
    // The box in font units, then in pixels with the brush about every stroke.
    double left = 0, right = advances, top = 0, bottom = font.CapHeight + font.Descender;
    ForEachTextPoint(font, text, [&](double u, double v, bool) {
        left = std::min(left, u);
        right = std::max(right, u);
        top = std::min(top, v);
        bottom = std::max(bottom, v);
    });
    const double boxLeft = left * layout.Scale - layout.Brush;
    const double boxTop = top * layout.Scale - layout.Brush;
    const double boxWidth = (right - left) * layout.Scale + 2 * layout.Brush;
    const double boxHeight = (bottom - top) * layout.Scale + 2 * layout.Brush;
    layout.Width = static_cast<int>(std::ceil(boxWidth)) + 2 * layout.Margin;
    layout.Height = static_cast<int>(std::ceil(boxHeight)) + 2 * layout.Margin;
    layout.OriginX = layout.Margin - boxLeft;
    layout.OriginY = layout.Margin - boxTop;
    return layout;
}

// The stroke from (ax, ay) to (bx, by), in pixel coordinates, drawn white with a round brush of
// the radius given: every pixel whose middle lies within it of the stroke.
static void BrushStroke(std::vector<uint8_t>& grey, int width, int height, double ax, double ay,
                        double bx, double by, double radius) {
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - radius)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max(ax, bx) + radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - radius)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max(ay, by) + radius)));
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double cx = x + 0.5 - ax, cy = y + 0.5 - ay;
            const double t =
                length2 > 0 ? std::clamp((cx * dx + cy * dy) / length2, 0.0, 1.0) : 0.0;
            const double ex = cx - t * dx, ey = cy - t * dy;
            if (ex * ex + ey * ey <= radius * radius) {
                grey[static_cast<size_t>(y) * width + x] = 255;
            }
        }
    }
}

// The largest text picture, in pixels.
constexpr int64_t MaxTextPixels = int64_t{1} << 28;

int RunTextCommand(const std::string& text, const std::string& output,
                   const EngineOptions& options) {
    const StrokedFont& font = TriplexFontData;
    bool drawable = false;
    for (unsigned char c : text) drawable = drawable || (TextGlyph(font, c) >= 0 && c != ' ');
    if (!drawable) {
        return RenderFailure("no text to draw: \"" + text +
                             "\" has no printable character of the font");
    }
    const TextDepthLayout layout = LayOutTextDepth(text, options.TextSize);
    if (layout.Width > MaxSirdsWidth ||
        static_cast<int64_t>(layout.Width) * layout.Height > MaxTextPixels) {
        return RenderFailure("cannot write " + output + ": the picture would be " +
                             std::to_string(layout.Width) + " x " + std::to_string(layout.Height) +
                             " pixels, too large; take a smaller --size or less text");
    }
    std::vector<uint8_t> grey(static_cast<size_t>(layout.Width) * layout.Height, 0);
    double lastX = 0, lastY = 0;
    ForEachTextPoint(font, text, [&](double u, double v, bool penDown) {
        const double x = layout.OriginX + u * layout.Scale, y = layout.OriginY + v * layout.Scale;
        if (!penDown) {
            lastX = x;
            lastY = y;
        }
        BrushStroke(grey, layout.Width, layout.Height, lastX, lastY, x, y, layout.Brush);
        lastX = x;
        lastY = y;
    });
    return WriteGreyPicture(output, grey.data(), layout.Width, layout.Height);
}
