// PNG pictures of pages: colour indices written as a palette image through libpng into the
// careful writer, so that a picture appears complete or not at all.
#include "platform/png.h"

#include <strings.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

bool FlushPngSink(PngSink& sink) {
    if (sink.Pending.empty()) return true;
    const bool ok =
        WriteOutputBytes(*sink.Out, sink.Pending.data(), sink.Pending.size(), sink.Reason);
    sink.Pending.clear();
    return ok;
}

static void SinkWrite(png_structp png, png_bytep data, png_size_t length) {
    PngSink& sink = *static_cast<PngSink*>(png_get_io_ptr(png));
    bool ok = true;
    try {  // nothing may be thrown through libpng
        sink.Pending.insert(sink.Pending.end(), data, data + length);
        if (sink.Pending.size() >= 64 * 1024) ok = FlushPngSink(sink);
    } catch (const std::bad_alloc&) {
        sink.Reason = "out of memory";
        sink.OutOfMemory = true;
        ok = false;
    }
    if (!ok) png_error(png, "write failed");
}

static void SinkFlush(png_structp) {}

// libpng's errors end the write quietly; the reason is told by the caller. libpng's own want of
// memory ("Out of memory", "insufficient memory", zlib's) is the reason when there is no other.
static void PngWriteFailed(png_structp png, png_const_charp message) {
    PngSink* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    if (sink != nullptr && sink->Reason.empty() && strcasestr(message, "memory") != nullptr) {
        sink->Reason = "out of memory";
        sink->OutOfMemory = true;
    }
    png_longjmp(png, 1);
}
static void PngWriteWarned(png_structp, png_const_charp) {}

png_structp CreatePngWriteToSink(PngSink& sink) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngWriteFailed, PngWriteWarned);
    if (png != nullptr) png_set_write_fn(png, &sink, SinkWrite, SinkFlush);
    return png;
}

// ---- The encoder ----

PngEncoder::~PngEncoder() {
    if (Png != nullptr) png_destroy_write_struct(&Png, &Info);
}

std::string PngEncoderReason(const PngEncoder& encoder) {
    return encoder.Sink.Reason.empty() ? "the picture could not be encoded" : encoder.Sink.Reason;
}

// The header and palette. Each procedure that calls libpng sets its own error jump and holds
// nothing with a destructor, so a jump skips nothing; it changes only what lives in the encoder.
static bool StartEncoding(PngEncoder* encoder, const PngLayout* layout, const png_color* palette,
                          int colors) {
    if (setjmp(png_jmpbuf(encoder->Png))) return false;
    int bits = layout->Kind == PngKind::Grey16 ? 16 : 8;
    if (layout->Kind == PngKind::Palette) {
        bits = colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
    }
    const int type = layout->Kind == PngKind::Palette ? PNG_COLOR_TYPE_PALETTE
                     : layout->Kind == PngKind::Rgb   ? PNG_COLOR_TYPE_RGB
                                                      : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(encoder->Png, encoder->Info, static_cast<png_uint_32>(layout->Width),
                 static_cast<png_uint_32>(layout->Height), bits, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout->Kind == PngKind::Palette)
        png_set_PLTE(encoder->Png, encoder->Info, palette, colors);
    if (layout->Unfiltered) png_set_filter(encoder->Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (layout->PixelsPerMetre > 0) {
        png_set_pHYs(encoder->Png, encoder->Info, layout->PixelsPerMetre, layout->PixelsPerMetre,
                     PNG_RESOLUTION_METER);
    }
    if (layout->CompressionLevel >= 0) {
        png_set_compression_level(encoder->Png, layout->CompressionLevel);
    }
    png_write_info(encoder->Png, encoder->Info);
    encoder->Bits = bits;  // one index a byte in, fewer bits out: EncodePngRow packs them
    return true;
}

bool BeginPngEncoder(PngEncoder& encoder, OutputFile& out, const PngLayout& layout) {
    const int colors = static_cast<int>(layout.Palette.size());
    if (layout.Width <= 0 || layout.Height <= 0 ||
        (layout.Kind == PngKind::Palette && (colors < 2 || colors > 256))) {
        encoder.Sink.Reason = "no picture to write";
        return false;
    }
    png_color palette[256];
    for (int i = 0; i < colors; ++i) {
        palette[i].red = layout.Palette[static_cast<size_t>(i)].R;
        palette[i].green = layout.Palette[static_cast<size_t>(i)].G;
        palette[i].blue = layout.Palette[static_cast<size_t>(i)].B;
    }
    encoder.Width = layout.Width;
    encoder.Sink.Out = &out;
    encoder.Png = CreatePngWriteToSink(encoder.Sink);
    if (encoder.Png != nullptr) encoder.Info = png_create_info_struct(encoder.Png);
    if (encoder.Info == nullptr) throw std::bad_alloc();
    if (!StartEncoding(&encoder, &layout, palette, colors)) return false;
    encoder.Packed.resize((static_cast<size_t>(layout.Width) * encoder.Bits + 7) / 8);
    return true;
}

static bool EncodeOneRow(PngEncoder* encoder, const uint8_t* row) {
    if (setjmp(png_jmpbuf(encoder->Png))) return false;
    png_write_row(encoder->Png, row);
    return true;
}

// A row of one index a byte packed into `bits` (1, 2 or 4) a pixel, leftmost pixel in the highest
// bits, the last byte filled with zeros: as libpng packs, which takes any index but 0 as 1 at one
// bit and the low bits of an index otherwise. Done here, a whole byte at a time, because libpng's
// own packing costs as much as deflating the picture's rows at zlib's fastest.
static void PackRow(const uint8_t* row, int width, int bits, uint8_t* packed) {
    const int per = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    const int whole = width / per;
    for (int i = 0; i < whole; ++i) {
        const uint8_t* p = row + i * per;
        unsigned v = 0;
        if (bits == 1) {
            for (int k = 0; k < 8; ++k) v = v << 1 | (p[k] != 0 ? 1u : 0u);
        } else {
            for (int k = 0; k < per; ++k) v = v << bits | (p[k] & mask);
        }
        packed[i] = static_cast<uint8_t>(v);
    }
    if (whole * per < width) {
        unsigned v = 0;
        for (int k = 0; k < per; ++k) {
            const int x = whole * per + k;
            const unsigned index = x < width ? row[x] : 0;
            v = v << bits | (bits == 1 ? (index != 0 ? 1u : 0u) : index & mask);
        }
        packed[whole] = static_cast<uint8_t>(v);
    }
}

bool EncodePngRow(PngEncoder& encoder, const uint8_t* row) {
    if (encoder.Png == nullptr) return false;
    if (encoder.Bits < 8) {
        PackRow(row, encoder.Width, encoder.Bits, encoder.Packed.data());
        row = encoder.Packed.data();
    }
    return EncodeOneRow(&encoder, row);
}

static bool EndEncoding(PngEncoder* encoder) {
    if (setjmp(png_jmpbuf(encoder->Png))) return false;
    png_write_end(encoder->Png, nullptr);
    return true;
}

bool FinishPngEncoder(PngEncoder& encoder) {
    if (encoder.Png == nullptr || !EndEncoding(&encoder) || !FlushPngSink(encoder.Sink))
        return false;
    png_destroy_write_struct(&encoder.Png, &encoder.Info);
    return true;
}

// ---- Pictures of pages ----

// How the pixels fill the picture: each pixel ColumnScale columns wide, and picture row y showing
// pixel row SourceRows[y].
struct PictureLayout {
    int ColumnScale = 1;
    std::vector<int> SourceRows;
};

// The adapter's default palette, as a picture's.
static std::vector<PngColor> PagePalette() {
    std::vector<PngColor> palette(16);
    for (int i = 0; i < 16; ++i) {
        palette[static_cast<size_t>(i)] = {EgaPalette[i][0], EgaPalette[i][1], EgaPalette[i][2]};
    }
    return palette;
}

// Writes the picture into the output, 4 bits a pixel; false when libpng or the output reports an
// error, with the encoder's reason.
static bool WritePngStream(OutputFile& out, const uint8_t* pixels, int width,
                           const PictureLayout& layout, std::string& reason) {
    const int scale = layout.ColumnScale;
    PngLayout png;
    png.Width = width * scale;
    png.Height = static_cast<int>(layout.SourceRows.size());
    png.Palette = PagePalette();
    PngEncoder encoder;
    bool ok = BeginPngEncoder(encoder, out, png);
    std::vector<uint8_t> row(static_cast<size_t>(width) * scale);
    int built = -1;  // the pixel row the row buffer holds
    for (size_t y = 0; ok && y < layout.SourceRows.size(); ++y) {
        const int source = layout.SourceRows[y];
        if (source != built) {
            for (int x = 0; x < width; ++x) {
                const uint8_t index = pixels[static_cast<size_t>(source) * width + x] & 15;
                for (int s = 0; s < scale; ++s) row[static_cast<size_t>(x) * scale + s] = index;
            }
            built = source;
        }
        ok = EncodePngRow(encoder, row.data());
    }
    if (ok) ok = FinishPngEncoder(encoder);
    if (!ok) reason = PngEncoderReason(encoder);
    return ok;
}

// Encodes the picture into an output already begun and finishes it; on failure the output is
// left unfinished, to be abandoned.
static bool WritePicture(OutputFile& out, const uint8_t* pixels, int width,
                         const PictureLayout& layout, std::string& reason) {
    bool ok = false;
    try {
        ok = WritePngStream(out, pixels, width, layout, reason);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    }
    return ok && FinishOutputFile(out, reason);
}

static constexpr long long LargestSide = 1 << 20;

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     int scale, FileKinds kinds, std::string* reason) {
    std::string why;
    if (reason == nullptr) reason = &why;
    if (pixels == nullptr || width <= 0 || height <= 0 || scale <= 0 || path.empty() ||
        static_cast<long long>(width) * scale > LargestSide ||
        static_cast<long long>(height) * scale > LargestSide) {
        *reason = "no picture to write";
        return false;
    }
    PictureLayout layout;
    layout.ColumnScale = scale;
    try {
        layout.SourceRows.resize(static_cast<size_t>(height) * scale);
    } catch (const std::bad_alloc&) {
        *reason = "out of memory";
        return false;
    }
    for (size_t y = 0; y < layout.SourceRows.size(); ++y)
        layout.SourceRows[y] = static_cast<int>(y / static_cast<size_t>(scale));
    OutputFile out;
    if (!BeginOutputFile(path, kinds, out, *reason)) return false;
    return WritePicture(out, pixels, width, layout, *reason);
}

bool WriteNewShownPng(const std::string& path, const uint8_t* page, int columnScale, int rows,
                      std::string* reason) {
    std::string why;
    if (reason == nullptr) reason = &why;
    if (page == nullptr || columnScale <= 0 || rows <= 0 || path.empty() ||
        static_cast<long long>(ScreenWidth) * columnScale > LargestSide || rows > LargestSide) {
        *reason = "no picture to write";
        return false;
    }
    PictureLayout layout;
    layout.ColumnScale = columnScale;
    try {
        layout.SourceRows.resize(static_cast<size_t>(rows));
    } catch (const std::bad_alloc&) {
        *reason = "out of memory";
        return false;
    }
    for (int y = 0; y < rows; ++y)
        layout.SourceRows[static_cast<size_t>(y)] = PageRowForPictureRow(y, rows);
    OutputFile out;
    if (!BeginNewOutputFile(path, out, *reason)) return false;
    return WritePicture(out, page, ScreenWidth, layout, *reason);
}
