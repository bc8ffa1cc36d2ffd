// PNG pictures written a row at a time through libpng into the careful writer. Each procedure that
// calls libpng sets its own error jump and holds nothing with a destructor, so a jump skips
// nothing.
#include "render/png_rows.h"

#include <csetjmp>
#include <new>

// An empty sink reason means the failure did not come with a message from the sink, so a general
// one stands in.
static std::string WriterReason(const PngRowWriter& writer) {
    return writer.Sink.Reason.empty() ? "the picture could not be encoded" : writer.Sink.Reason;
}

// colors 2..256 a palette, 0 grey, -1 RGB.
static bool StartStream(PngRowWriter* writer, int width, int height, const png_color* palette,
                        int colors) {
    // libpng reports an error by jumping back here, where setjmp then returns nonzero. The jump
    // target is valid only while this call is running, so each later step has to set its own.
    if (setjmp(png_jmpbuf(writer->Png))) return false;
    int bits = 8;
    // The fewest bits that hold the largest index: 2 colours take 1 bit, 3 take 2, 5 take 4 and 17
    // take 8. Grey and RGB keep 8.
    if (colors > 0) bits = colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
    const int type = colors > 0    ? PNG_COLOR_TYPE_PALETTE
                     : colors == 0 ? PNG_COLOR_TYPE_GRAY
                                   : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(writer->Png, writer->Info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), bits, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colors > 0) png_set_PLTE(writer->Png, writer->Info, palette, colors);
    png_write_info(writer->Png, writer->Info);
    // With 16 colours, a row of 10 pixels comes in as 10 bytes and is packed into 5.
    if (bits < 8) png_set_packing(writer->Png);  // one index a byte in, fewer bits out
    return true;
}

// colors as StartStream takes them.
static bool BeginStream(PngRowWriter& writer, const std::string& name, int width, int height,
                        const png_color* palette, int colors, std::string& reason) {
    if (!BeginOutputFile(name, FileKinds::StreamsToo, writer.Out, reason)) return false;
    writer.Width = width;
    // The sink points into the writer itself, so the writer must stay at the same address until
    // the picture is finished or abandoned.
    writer.Sink.Out = &writer.Out;
    writer.Png = CreatePngWriteToSink(writer.Sink);
    if (writer.Png != nullptr) writer.Info = png_create_info_struct(writer.Png);
    // Info stays null whichever of the two creations failed, so this one test covers both.
    if (writer.Info == nullptr) {
        reason = "out of memory";
        AbandonPngRows(writer);
        return false;
    }
    if (!StartStream(&writer, width, height, palette, colors)) {
        reason = WriterReason(writer);
        AbandonPngRows(writer);
        return false;
    }
    return true;
}

bool BeginPngRows(PngRowWriter& writer, const std::string& name, int width, int height,
                  const std::vector<PngColor>& palette, std::string& reason) {
    // An empty palette passes, since its size 0 selects grey in StartStream. The limit of 256 also
    // keeps the copy below within colors.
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
                       reason);
}

bool BeginPngRgbRows(PngRowWriter& writer, const std::string& name, int width, int height,
                     std::string& reason) {
    if (width <= 0 || height <= 0) {
        reason = "no picture to write";
        return false;
    }
    return BeginStream(writer, name, width, height, nullptr, -1, reason);
}

static bool WriteOneRow(PngRowWriter* writer, const uint8_t* row) {
    if (setjmp(png_jmpbuf(writer->Png))) return false;
    png_write_row(writer->Png, row);
    return true;
}

// A failure here leaves the libpng structures and the output open, unlike one in BeginStream; the
// caller releases them with AbandonPngRows.
bool WritePngRow(PngRowWriter& writer, const uint8_t* row, std::string& reason) {
    if (WriteOneRow(&writer, row)) return true;
    reason = WriterReason(writer);
    return false;
}

static bool EndStream(PngRowWriter* writer) {
    if (setjmp(png_jmpbuf(writer->Png))) return false;
    png_write_end(writer->Png, nullptr);
    return true;
}

bool FinishPngRows(PngRowWriter& writer, std::string& reason) {
    // png_write_end still sends closing bytes to the sink, so the flush comes after it, and is
    // skipped if it failed.
    if (!EndStream(&writer) || !FlushPngSink(writer.Sink)) {
        reason = WriterReason(writer);
        AbandonPngRows(writer);
        return false;
    }
    png_destroy_write_struct(&writer.Png, &writer.Info);
    return FinishOutputFile(writer.Out, reason);
}

void AbandonPngRows(PngRowWriter& writer) {
    // Destroying sets both pointers to null, so a second call skips this step. Info may still be
    // null here.
    if (writer.Png != nullptr) png_destroy_write_struct(&writer.Png, &writer.Info);
    // Bytes still waiting are dropped, not flushed, as the picture has failed.
    writer.Sink.Pending.clear();
    AbandonOutputFile(writer.Out);
}
