// PNG pictures written a row at a time through libpng and the careful writer. Each procedure that
// calls libpng sets its own error jump and holds nothing with a destructor, so a jump skips
// nothing; it changes only what lives in the writer, never its own locals, which a jump back into
// it would leave undefined.
#include "render/sinks/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "disk/careful_file.h"
#include "platform/png.h"

// One picture being written. Its fields are the writer's own; what it holds is let go with it,
// the output abandoned unless it was finished.
struct PngRowStream {
    PngRowStream() = default;
    PngRowStream(const PngRowStream&) = delete;
    PngRowStream& operator=(const PngRowStream&) = delete;
    ~PngRowStream() {
        if (Png != nullptr) png_destroy_write_struct(&Png, &Info);
    }
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    std::string Name;  // the output's, as it was given
    OutputFile Out;
    PngSink Sink;  // libpng's bytes on their way to Out
    int Width = 0;
    int Bits = 8;                 // bits a pixel in the file: below 8, rows are packed here
    std::vector<uint8_t> Packed;  // one row packed, as the file holds it
};

PngRowWriter::PngRowWriter() = default;
PngRowWriter::PngRowWriter(PngRowWriter&&) noexcept = default;
PngRowWriter& PngRowWriter::operator=(PngRowWriter&&) noexcept = default;
PngRowWriter::~PngRowWriter() = default;

// The reason of a failed write; a want of memory is thrown on, to end the command as any other.
static std::string WriterReason(const PngRowStream& writer) {
    if (writer.Sink.OutOfMemory) throw std::bad_alloc();
    return writer.Sink.Reason.empty() ? "the picture could not be encoded" : writer.Sink.Reason;
}

// colors 2..256 a palette, 0 grey, -1 RGB.
static bool StartStream(PngRowStream* writer, int width, int height, const png_color* palette,
                        int colors, PngDeflate deflate) {
    if (setjmp(png_jmpbuf(writer->Png))) return false;
    int bits = 8;
    if (colors > 0) bits = colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
    const int type = colors > 0    ? PNG_COLOR_TYPE_PALETTE
                     : colors == 0 ? PNG_COLOR_TYPE_GRAY
                                   : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(writer->Png, writer->Info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), bits, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colors > 0) png_set_PLTE(writer->Png, writer->Info, palette, colors);
    // Palette rows go unfiltered: a filter's differences of indices mean nothing, and choosing one
    // row by row costs time for no gain.
    if (colors > 0) png_set_filter(writer->Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (deflate == PngDeflate::Quick) png_set_compression_level(writer->Png, 1);
    png_write_info(writer->Png, writer->Info);
    writer->Bits = bits;  // one index a byte in, fewer bits out: WritePngRow packs them
    return true;
}

// colors as StartStream takes them.
static bool BeginStream(PngRowWriter& to, const std::string& name, int width, int height,
                        const png_color* palette, int colors, PngDeflate deflate,
                        std::string& reason) {
    to.Stream.reset();
    auto stream = std::make_unique<PngRowStream>();
    PngRowStream& writer = *stream;
    if (!BeginOutputFile(name, FileKinds::StreamsToo, writer.Out, reason)) return false;
    writer.Width = width;
    writer.Sink.Out = &writer.Out;
    writer.Png = CreatePngWriteToSink(writer.Sink);
    if (writer.Png != nullptr) writer.Info = png_create_info_struct(writer.Png);
    if (writer.Info == nullptr) throw std::bad_alloc();
    if (!StartStream(&writer, width, height, palette, colors, deflate)) {
        reason = WriterReason(writer);
        return false;
    }
    writer.Packed.resize((static_cast<size_t>(width) * writer.Bits + 7) / 8);
    to.Stream = std::move(stream);
    return true;
}

static bool BeginPngRowsReason(PngRowWriter& writer, const std::string& name, int width, int height,
                               const std::vector<PngColor>& palette, std::string& reason,
                               PngDeflate deflate) {
    if (width <= 0 || height <= 0 || palette.size() == 1 || palette.size() > 256) {
        reason = "no picture to write";
        return false;
    }
    png_color colors[256];
    for (size_t i = 0; i < palette.size(); ++i) {
        colors[i].red = palette[i].R;
        colors[i].green = palette[i].G;
        colors[i].blue = palette[i].B;
    }
    return BeginStream(writer, name, width, height, colors, static_cast<int>(palette.size()),
                       deflate, reason);
}

static bool BeginPngRgbRowsReason(PngRowWriter& writer, const std::string& name, int width,
                                  int height, std::string& reason) {
    if (width <= 0 || height <= 0) {
        reason = "no picture to write";
        return false;
    }
    return BeginStream(writer, name, width, height, nullptr, -1, PngDeflate::Small, reason);
}

static bool WriteOneRow(PngRowStream* writer, const uint8_t* row) {
    if (setjmp(png_jmpbuf(writer->Png))) return false;
    png_write_row(writer->Png, row);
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

static bool WritePngRowReason(PngRowWriter& to, const uint8_t* row, std::string& reason) {
    if (to.Stream == nullptr) {
        reason = "not open";
        return false;
    }
    PngRowStream& writer = *to.Stream;
    if (writer.Bits < 8) {
        PackRow(row, writer.Width, writer.Bits, writer.Packed.data());
        row = writer.Packed.data();
    }
    if (WriteOneRow(&writer, row)) return true;
    reason = WriterReason(writer);
    return false;
}

static bool EndStream(PngRowStream* writer) {
    if (setjmp(png_jmpbuf(writer->Png))) return false;
    png_write_end(writer->Png, nullptr);
    return true;
}

static bool FinishPngRowsReason(PngRowWriter& to, std::string& reason) {
    if (to.Stream == nullptr) {
        reason = "not open";
        return false;
    }
    // Whatever happens, the picture is done with: a failure abandons it.
    const std::unique_ptr<PngRowStream> stream = std::move(to.Stream);
    PngRowStream& writer = *stream;
    if (!EndStream(&writer) || !FlushPngSink(writer.Sink)) {
        reason = WriterReason(writer);
        return false;
    }
    png_destroy_write_struct(&writer.Png, &writer.Info);
    return FinishOutputFile(writer.Out, reason);
}

// ---- The failures, as the companion tells them ----

// The name of the output a writer is writing, for its failures.
static std::string OutputName(const PngRowWriter& writer) {
    return writer.Stream != nullptr ? writer.Stream->Name : std::string();
}

Outcome BeginPngRows(PngRowWriter& writer, const std::string& name, int width, int height,
                     const std::vector<PngColor>& palette, PngDeflate deflate) {
    std::string reason;
    if (!BeginPngRowsReason(writer, name, width, height, palette, reason, deflate)) {
        return WriteFailure(name, reason);
    }
    writer.Stream->Name = name;
    return std::nullopt;
}

Outcome BeginPngRgbRows(PngRowWriter& writer, const std::string& name, int width, int height) {
    std::string reason;
    if (!BeginPngRgbRowsReason(writer, name, width, height, reason)) {
        return WriteFailure(name, reason);
    }
    writer.Stream->Name = name;
    return std::nullopt;
}

Outcome WritePngRow(PngRowWriter& writer, const uint8_t* row) {
    std::string reason;
    if (!WritePngRowReason(writer, row, reason)) return WriteFailure(OutputName(writer), reason);
    return std::nullopt;
}

Outcome FinishPngRows(PngRowWriter& writer) {
    const std::string name = OutputName(writer);
    std::string reason;
    if (!FinishPngRowsReason(writer, reason)) return WriteFailure(name, reason);
    return std::nullopt;
}
