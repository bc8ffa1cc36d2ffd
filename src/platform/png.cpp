// PNG pictures of pages: colour indices written as a palette image through libpng into the
// careful writer, so that a picture appears complete or not at all.
#include "platform/png.h"

#include <strings.h>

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

// How the pixels fill the picture: each pixel ColumnScale columns wide, and picture row y showing
// pixel row SourceRows[y].
struct PictureLayout {
    int ColumnScale = 1;
    std::vector<int> SourceRows;
};

// Writes the picture into the sink; false when libpng or the output reports an error.
static bool WritePngStream(PngSink* sink, const uint8_t* pixels, int width,
                           const PictureLayout& layout) {
    png_structp png = CreatePngWriteToSink(*sink);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const int scale = layout.ColumnScale;
    const int rows = static_cast<int>(layout.SourceRows.size());
    // Everything that must be freed on an error jump is claimed before setjmp.
    std::vector<png_byte> row(static_cast<size_t>(width) * scale);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width * scale), static_cast<png_uint_32>(rows),
                 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i].red = EgaPalette[i][0];
        palette[i].green = EgaPalette[i][1];
        palette[i].blue = EgaPalette[i][2];
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_set_packing(png);  // one index a byte in, four bits a pixel out
    int built = -1;        // the pixel row the row buffer holds
    for (int y = 0; y < rows; ++y) {
        const int source = layout.SourceRows[static_cast<size_t>(y)];
        if (source != built) {
            for (int x = 0; x < width; ++x) {
                const png_byte index = pixels[static_cast<size_t>(source) * width + x] & 15;
                for (int s = 0; s < scale; ++s) row[static_cast<size_t>(x) * scale + s] = index;
            }
            built = source;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return FlushPngSink(*sink);
}

// Encodes the picture into an output already begun; on failure the output is left unfinished, to
// be abandoned.
static bool WritePicture(OutputFile& out, const uint8_t* pixels, int width,
                         const PictureLayout& layout, std::string& reason) {
    PngSink sink;
    sink.Out = &out;
    bool ok = false;
    try {
        ok = WritePngStream(&sink, pixels, width, layout);
    } catch (const std::bad_alloc&) {
        sink.Reason = "out of memory";
    }
    if (!ok) {
        reason = sink.Reason.empty() ? "the picture could not be encoded" : sink.Reason;
        return false;
    }
    return FinishOutputFile(out, reason);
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
