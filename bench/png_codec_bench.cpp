// The PNG encoder and decoder the companion uses (libpng, through platform/png's PngEncoder and the
// row reader) beside libspng on the same rows: a stereogram's dots in 2 and in 16 colours, as sirds
// writes them (unfiltered, zlib's fastest level), and a grey depth picture as decode writes it and
// sirds reads it (zlib's default level, libpng's choice of filters). Both write to /dev/null in
// blocks of 64 KiB; the decoders read the file the libpng encoder made.
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "platform/png.h"
#include "render/sources/png_reader.h"
#include "sirds/sirds.h"

namespace {

// Times four paths over one fixed picture size: encoding through the program's PNG encoder and
// through libspng, then decoding a grey file through the program's row reader and through libspng.
// The input pixels are built once and kept in function statics as one byte a pixel, so both
// encoders get identical rows. PictureOf bundles those pixels with the colour count and speed
// setting, from which each encoder derives its own layout. The decoders share a single file, which
// GreyFile writes through the libpng path on first use.
constexpr int Width = 2400, Height = 1600;

// A dome of depth, nearest in the middle.
std::vector<float> DomeDepth() {
    std::vector<float> depth(static_cast<size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // Both offsets run from -1 at the left or top to just under 1, so the dome is an
            // ellipse: x 1200, y 800 gives 1.0, while x 0, y 800 gives 0. The corners lie about
            // 1.41 from the middle, and without the max they would go negative.
            const double dx = (x - Width / 2.0) / (Width / 2.0),
                         dy = (y - Height / 2.0) / (Height / 2.0);
            depth[static_cast<size_t>(y) * Width + x] =
                static_cast<float>(std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy)));
        }
    }
    return depth;
}

// The engine's dots of the dome, in `colors` colours, one index a byte.
const std::vector<uint8_t>& Dots(int colors) {
    static std::vector<uint8_t> two, sixteen;
    // Every count but 2 shares the second vector, and whichever call fills it first decides its
    // dots, so only 2 and 16 may be asked for.
    std::vector<uint8_t>& dots = colors == 2 ? two : sixteen;
    if (dots.empty()) {
        SirdsSettings settings;
        settings.Colors = colors;
        settings.Seed = 1;
        const std::vector<float> depth = DomeDepth();
        dots.resize(depth.size());
        RenderSirdsRows(settings, depth.data(), Width, Height, 0, dots.data(), 0);
    }
    return dots;
}

// The dome itself as greys, 0 far .. 255 near.
const std::vector<uint8_t>& Greys() {
    static std::vector<uint8_t> greys;
    if (greys.empty()) {
        const std::vector<float> depth = DomeDepth();
        // Depth stays within 0 to 1, so the rounded product fits a byte: 0.5 gives 127.5, stored
        // as 128.
        for (float z : depth) greys.push_back(static_cast<uint8_t>(std::lround(z * 255)));
    }
    return greys;
}

struct Picture {
    // Not owned: it points at one of the static vectors above, which live until the program ends.
    const std::vector<uint8_t>* Pixels;
    int Colors;  // 0: grey
    bool Quick;  // zlib's fastest, unfiltered
};

// The numbering must match Names, which labels the results. The benchmarks call this before their
// timed loop, so building the pixels is not timed.
Picture PictureOf(int which) {
    switch (which) {
        case 0:
            return {&Dots(2), 2, true};
        case 1:
            return {&Dots(16), 16, true};
        default:
            return {&Greys(), 0, false};
    }
}

// A count of 0, as for greys, gives an empty palette.
std::vector<PngColor> PaletteOf(int colors) {
    std::vector<PngColor> palette;
    for (int i = 0; i < colors; ++i) {
        const SirdsColor c = SirdsPalette(i);
        palette.push_back({c.R, c.G, c.B});
    }
    return palette;
}

// libpng through the program's encoder; the file's size.
size_t EncodeWithLibpng(const Picture& picture, const std::string& name) {
    OutputFile out;
    std::string reason;
    if (!BeginOutputFile(name, FileKinds::StreamsToo, out, reason)) return 0;
    PngLayout layout;
    layout.Width = Width;
    layout.Height = Height;
    layout.Kind = picture.Colors > 0 ? PngKind::Palette : PngKind::Grey;
    layout.Palette = PaletteOf(picture.Colors);
    layout.Unfiltered = picture.Quick;
    layout.CompressionLevel = picture.Quick ? 1 : -1;
    PngEncoder encoder;
    // The first failure stops the rows and skips both finishing calls, because every later step is
    // guarded by ok.
    bool ok = BeginPngEncoder(encoder, out, layout);
    for (int y = 0; ok && y < Height; ++y) {
        ok = EncodePngRow(encoder, picture.Pixels->data() + static_cast<size_t>(y) * Width);
    }
    ok = ok && FinishPngEncoder(encoder) && FinishOutputFile(out, reason);
    // The result only tells success from failure; the benchmark compares it with 0.
    return ok ? 1 : 0;
}

// libspng's bytes gathered and written to the output in blocks, as the program's sink does.
struct SpngSink {
    OutputFile* Out;
    std::vector<uint8_t> Pending;
    // Counts bytes when libspng hands them over, so it includes those still in Pending.
    size_t Total = 0;
};

// libspng calls this for each piece of output; a nonzero return makes the encoding fail. A piece
// is appended whole before the size is tested, so a block may exceed 64 KiB, and a shorter
// remainder is left for EncodeWithSpng to write.
int SpngWrite(spng_ctx*, void* user, void* data, size_t length) {
    SpngSink& sink = *static_cast<SpngSink*>(user);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    sink.Pending.insert(sink.Pending.end(), bytes, bytes + length);
    sink.Total += length;
    if (sink.Pending.size() >= 64 * 1024) {
        std::string reason;
        if (!WriteOutputBytes(*sink.Out, sink.Pending.data(), sink.Pending.size(), reason)) {
            return SPNG_IO_ERROR;
        }
        sink.Pending.clear();
    }
    return 0;
}

// Packs a row of one index a byte into `bits` a pixel, as the file holds it.
void Pack(const uint8_t* row, int bits, std::vector<uint8_t>& packed) {
    // The pixels are ORed in below, so bits of the previous row would otherwise show through.
    std::fill(packed.begin(), packed.end(), 0);
    const int per = 8 / bits;
    for (int x = 0; x < Width; ++x) {
        // PNG puts the leftmost pixel in the highest bits. With 4 bits, x = 5 goes to byte 2 with
        // shift 8 - 4 * 2 = 0, the low half; with 1 bit, x = 3 goes to byte 0 with shift 4. The
        // mask keeps an index out of its neighbours' bits.
        packed[static_cast<size_t>(x / per)] |=
            static_cast<uint8_t>((row[x] & ((1 << bits) - 1)) << (8 - bits * (x % per + 1)));
    }
}

// Returns the number of compressed bytes, or 0 on failure. The header, palette and options are all
// set before spng_encode_image, which starts the output.
size_t EncodeWithSpng(const Picture& picture, const std::string& name) {
    OutputFile out;
    std::string reason;
    if (!BeginOutputFile(name, FileKinds::StreamsToo, out, reason)) return 0;
    SpngSink sink{&out, {}, 0};
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_stream(ctx, SpngWrite, &sink);
    const int bits = picture.Colors == 2 ? 1 : picture.Colors == 16 ? 4 : 8;
    // The fields left at zero include the interlace method, so the picture is not interlaced and
    // its rows go in once each, top to bottom.
    spng_ihdr ihdr{};
    ihdr.width = Width;
    ihdr.height = Height;
    ihdr.bit_depth = static_cast<uint8_t>(bits);
    ihdr.color_type = picture.Colors > 0 ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_GRAYSCALE;
    spng_set_ihdr(ctx, &ihdr);
    if (picture.Colors > 0) {
        spng_plte plte{};
        plte.n_entries = static_cast<uint32_t>(picture.Colors);
        const std::vector<PngColor> palette = PaletteOf(picture.Colors);
        for (int i = 0; i < picture.Colors; ++i) {
            plte.entries[i] = {palette[static_cast<size_t>(i)].R, palette[static_cast<size_t>(i)].G,
                               palette[static_cast<size_t>(i)].B, 255};
        }
        spng_set_plte(ctx, &plte);
    }
    if (picture.Quick) {
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
        spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    }
    // Progressive mode takes no pixels here; they follow row by row. SPNG_FMT_PNG means rows come
    // in the file's own layout, hence the packing below, and the finalize flag has the end of the
    // file written after the last row.
    int error = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                  SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    // Rounded up to whole bytes: 300 for 1 bit, 1200 for 4 and 2400 for 8. Grey rows skip the
    // packing, but their length is still taken from this vector.
    std::vector<uint8_t> packed(static_cast<size_t>((Width * bits + 7) / 8));
    for (int y = 0; error == 0 && y < Height; ++y) {
        const uint8_t* row = picture.Pixels->data() + static_cast<size_t>(y) * Width;
        if (bits < 8) {
            Pack(row, bits, packed);
            row = packed.data();
        }
        error = spng_encode_row(ctx, row, packed.size());
    }
    spng_ctx_free(ctx);
    // The last row reports SPNG_EOI, which ends the loop and counts as success. The sink's
    // remainder must be written before the output is finished, or the file would lose its tail.
    const bool ok = (error == 0 || error == SPNG_EOI) &&
                    WriteOutputBytes(out, sink.Pending.data(), sink.Pending.size(), reason) &&
                    FinishOutputFile(out, reason);
    return ok ? sink.Total : 0;
}

const char* const Names[] = {"dots 2 colours", "dots 16 colours", "grey depth"};

void BM_EncodeLibpng(benchmark::State& state) {
    const Picture picture = PictureOf(static_cast<int>(state.range(0)));
    state.SetLabel(Names[state.range(0)]);
    for (auto _ : state) {
        if (EncodeWithLibpng(picture, "/dev/null") == 0) state.SkipWithError("libpng failed");
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_EncodeLibpng)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_EncodeSpng(benchmark::State& state) {
    const Picture picture = PictureOf(static_cast<int>(state.range(0)));
    state.SetLabel(Names[state.range(0)]);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = EncodeWithSpng(picture, "/dev/null");
        if (bytes == 0) state.SkipWithError("libspng failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_EncodeSpng)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The grey depth picture as a file, made by the program's encoder.
const std::string& GreyFile() {
    static std::string name;
    if (name.empty()) {
        name = "/tmp/quorvantis-png-codec-bench.png";
        EncodeWithLibpng(PictureOf(2), name);
    }
    return name;
}

void BM_DecodeLibpng(benchmark::State& state) {
    std::vector<uint8_t> row(Width);
    for (auto _ : state) {
        PngRowReader reader;
        // The reader's calls yield a true value on failure, the reverse of the encoder's, hence
        // the negations. A fresh reader each pass puts opening and finishing inside the timing.
        bool ok = !BeginPngRead(reader, GreyFile(), PngRowForm::Grey8);
        for (int y = 0; ok && y < reader.Height; ++y) ok = !ReadPngRow(reader, row.data());
        ok = ok && !FinishPngRead(reader);
        if (!ok) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond);

void BM_DecodeSpng(benchmark::State& state) {
    std::vector<uint8_t> row(Width);
    for (auto _ : state) {
        FILE* file = std::fopen(GreyFile().c_str(), "rb");
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_file(ctx, file);
        // No row count is needed: rows are decoded over the same buffer until the last one returns
        // SPNG_EOI, and any other nonzero code is a failure.
        int error = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_G8, SPNG_DECODE_PROGRESSIVE);
        while (error == 0) error = spng_decode_row(ctx, row.data(), row.size());
        // The context reads from the file but does not own it, so it is freed first and the file
        // closed separately.
        spng_ctx_free(ctx);
        std::fclose(file);
        if (error != SPNG_EOI) state.SkipWithError("libspng failed");
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_DecodeSpng)->Unit(benchmark::kMillisecond);

}  // namespace
