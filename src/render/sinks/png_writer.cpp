// PNG pictures written a row at a time through the pages' PNG encoder (platform/png.h) into the
// careful writer.
#include "render/sinks/png_writer.h"

#include <cmath>
#include <new>

#include "disk/careful_file.h"
#include "platform/png.h"

// One picture being written: its output and the encoder into it. What it holds is let go with it,
// the output abandoned unless it was finished.
struct PngRowStream {
    std::string Name;  // the output's, as it was given
    OutputFile Out;
    PngEncoder Encoder;  // let go before the output
};

PngRowWriter::PngRowWriter() = default;
PngRowWriter::PngRowWriter(PngRowWriter&&) noexcept = default;
PngRowWriter& PngRowWriter::operator=(PngRowWriter&&) noexcept = default;
PngRowWriter::~PngRowWriter() = default;

// The reason of a failed write; a want of memory is thrown on, to end the command as any other.
static std::string WriterReason(const PngRowStream& writer) {
    if (writer.Encoder.Sink.OutOfMemory) throw std::bad_alloc();
    return PngEncoderReason(writer.Encoder);
}

static bool BeginStream(PngRowWriter& to, const std::string& name, const PngLayout& layout,
                        std::string& reason) {
    to.Stream.reset();
    if (layout.Width <= 0 || layout.Height <= 0) {
        reason = "no picture to write";
        return false;
    }
    auto stream = std::make_unique<PngRowStream>();
    if (!(to.NewFile ? BeginNewOutputFile(name, stream->Out, reason)
                     : BeginOutputFile(name, FileKinds::StreamsToo, stream->Out, reason))) {
        return false;
    }
    if (!BeginPngEncoder(stream->Encoder, stream->Out, layout)) {
        reason = WriterReason(*stream);
        return false;
    }
    to.Stream = std::move(stream);
    return true;
}

uint32_t PixelsPerMetreOf(double dpi) {
    return dpi > 0 ? static_cast<uint32_t>(std::lround(dpi / 0.0254)) : 0;
}

static bool BeginPngRowsReason(PngRowWriter& writer, const std::string& name, int width, int height,
                               const std::vector<PngColor>& palette, std::string& reason,
                               PngDeflate deflate, double dpi) {
    if (width <= 0 || height <= 0 || palette.size() == 1 || palette.size() > 256) {
        reason = "no picture to write";
        return false;
    }
    PngLayout layout;
    layout.Width = width;
    layout.Height = height;
    layout.Kind = palette.empty() ? PngKind::Grey : PngKind::Palette;
    layout.Palette = palette;
    // Palette rows go unfiltered: a filter's differences of indices mean nothing, and choosing one
    // row by row costs time for no gain.
    layout.Unfiltered = !palette.empty();
    if (deflate == PngDeflate::Quick) layout.CompressionLevel = 1;
    layout.PixelsPerMetre = PixelsPerMetreOf(dpi);
    return BeginStream(writer, name, layout, reason);
}

static bool BeginPngUnpalettedRowsReason(PngRowWriter& writer, const std::string& name, int width,
                                         int height, std::string& reason, double dpi,
                                         PngKind kind = PngKind::Rgb,
                                         PngDeflate deflate = PngDeflate::Small) {
    PngLayout layout;
    layout.Width = width;
    layout.Height = height;
    layout.Kind = kind;
    if (deflate == PngDeflate::Quick) layout.CompressionLevel = 1;
    layout.PixelsPerMetre = PixelsPerMetreOf(dpi);
    return BeginStream(writer, name, layout, reason);
}

static bool WritePngRowReason(PngRowWriter& to, const uint8_t* row, std::string& reason) {
    if (to.Stream == nullptr) {
        reason = "not open";
        return false;
    }
    if (EncodePngRow(to.Stream->Encoder, row)) return true;
    reason = WriterReason(*to.Stream);
    return false;
}

static bool FinishPngRowsReason(PngRowWriter& to, std::string& reason) {
    if (to.Stream == nullptr) {
        reason = "not open";
        return false;
    }
    // Whatever happens, the picture is done with: a failure abandons it.
    const std::unique_ptr<PngRowStream> stream = std::move(to.Stream);
    if (!FinishPngEncoder(stream->Encoder)) {
        reason = WriterReason(*stream);
        return false;
    }
    return FinishOutputFile(stream->Out, reason);
}

// ---- The failures, as the companion tells them ----

// The name of the output a writer is writing, for its failures.
static std::string OutputName(const PngRowWriter& writer) {
    return writer.Stream != nullptr ? writer.Stream->Name : std::string();
}

Outcome BeginPngRows(PngRowWriter& writer, const std::string& name, int width, int height,
                     const std::vector<PngColor>& palette, PngDeflate deflate, double dpi) {
    std::string reason;
    if (!BeginPngRowsReason(writer, name, width, height, palette, reason, deflate, dpi)) {
        return WriteFailure(name, reason);
    }
    writer.Stream->Name = name;
    return std::nullopt;
}

Outcome BeginPngRgbRows(PngRowWriter& writer, const std::string& name, int width, int height,
                        double dpi) {
    std::string reason;
    if (!BeginPngUnpalettedRowsReason(writer, name, width, height, reason, dpi)) {
        return WriteFailure(name, reason);
    }
    writer.Stream->Name = name;
    return std::nullopt;
}

Outcome BeginPngGrey16Rows(PngRowWriter& writer, const std::string& name, int width, int height,
                           PngDeflate deflate, double dpi) {
    std::string reason;
    if (!BeginPngUnpalettedRowsReason(writer, name, width, height, reason, dpi, PngKind::Grey16,
                                      deflate)) {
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
