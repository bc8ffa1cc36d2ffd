// Animated GIF pictures written a row at a time through giflib into the careful writer.
#include "render/sinks/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "disk/careful_file.h"

// giflib's bytes on their way to the output: gathered into blocks and handed on. After the first
// failure nothing more is written and the reason is kept.
struct GifSink {
    OutputFile* Out = nullptr;
    std::vector<uint8_t> Pending;
    std::string Reason;
    bool OutOfMemory = false;  // the bytes could not be gathered: thrown on once giflib returns
};

// One animation being written. Its fields are the writer's own; what it holds is let go with it,
// the output abandoned unless it was finished.
struct GifRowStream {
    GifRowStream() = default;
    GifRowStream(const GifRowStream&) = delete;
    GifRowStream& operator=(const GifRowStream&) = delete;
    ~GifRowStream() {
        if (Gif != nullptr) {
            Sink.Reason = "abandoned";  // the trailer goes nowhere
            int error = 0;
            EGifCloseFile(Gif, &error);
        }
    }
    GifFileType* Gif = nullptr;
    std::string Name;  // the output's, as it was given
    OutputFile Out;
    GifSink Sink;
    int Width = 0, Height = 0;
    int RowsLeft = 0;               // of the frame begun
    std::vector<GifPixelType> Row;  // giflib masks the row it is given, so it gets a copy
};

GifRowWriter::GifRowWriter() = default;
GifRowWriter::GifRowWriter(GifRowWriter&&) noexcept = default;
GifRowWriter& GifRowWriter::operator=(GifRowWriter&&) noexcept = default;
GifRowWriter::~GifRowWriter() = default;

// Bytes are handed to the output in blocks of about this size.
constexpr size_t GifSinkBlock = 64 * 1024;

static bool FlushGifSink(GifSink& sink) {
    if (!sink.Reason.empty()) return false;
    if (sink.Pending.empty()) return true;
    std::string reason;
    const bool ok = WriteOutputBytes(*sink.Out, sink.Pending.data(), sink.Pending.size(), reason);
    sink.Pending.clear();
    if (!ok) sink.Reason = reason;
    return ok;
}

// giflib's output procedure: the bytes gathered in the writer's sink.
static int GifToSink(GifFileType* gif, const GifByteType* bytes, int count) {
    GifSink& sink = *static_cast<GifSink*>(gif->UserData);
    if (!sink.Reason.empty()) return 0;
    try {  // nothing may be thrown through giflib
        sink.Pending.insert(sink.Pending.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        sink.Reason = "out of memory";
        sink.OutOfMemory = true;
        return 0;
    }
    if (sink.Pending.size() >= GifSinkBlock && !FlushGifSink(sink)) return 0;
    return count;
}

// The reason of a failure: the output's when it failed, else giflib's own. A want of memory is
// thrown on, to end the command as any other.
static std::string GifReason(const GifRowStream& writer, int error) {
    if (writer.Sink.OutOfMemory || error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    if (!writer.Sink.Reason.empty()) return writer.Sink.Reason;
    const char* text = GifErrorString(error);
    return text != nullptr ? std::string("the picture could not be encoded (") + text + ")"
                           : "the picture could not be encoded";
}

// The application extension that makes viewers play the frames in a loop: "NETSCAPE2.0" with a
// loop count of 0, forever.
static bool PutLoopForever(GifFileType* gif) {
    static const GifByteType Name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType Loop[] = {1, 0, 0};  // sub-block 1: the count, little-endian
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof Name, Name) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof Loop, Loop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

static bool BeginGifRowsReason(GifRowWriter& to, const std::string& name, int width, int height,
                               const std::vector<PngColor>& palette, std::string& reason) {
    to.Stream.reset();
    if (width < 1 || height < 1 || width > MaxGifSide || height > MaxGifSide ||
        palette.size() < 2 || palette.size() > 256) {
        reason = "no picture to write";
        return false;
    }
    int bits = 1;
    while ((size_t{1} << bits) < palette.size()) ++bits;
    // The screen descriptor keeps its own copy of the colour table.
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(1 << bits, nullptr), GifFreeMapObject);
    if (map == nullptr) throw std::bad_alloc();
    for (int i = 0; i < map->ColorCount; ++i) {
        const PngColor c = static_cast<size_t>(i) < palette.size() ? palette[i] : PngColor{};
        map->Colors[i] = {c.R, c.G, c.B};
    }
    auto stream = std::make_unique<GifRowStream>();
    GifRowStream& writer = *stream;
    if (!BeginOutputFile(name, FileKinds::StreamsToo, writer.Out, reason)) return false;
    writer.Sink.Out = &writer.Out;
    writer.Width = width;
    writer.Height = height;
    writer.RowsLeft = 0;
    writer.Row.resize(static_cast<size_t>(width));
    int error = 0;
    writer.Gif = EGifOpen(&writer.Sink, GifToSink, &error);
    if (writer.Gif == nullptr) throw std::bad_alloc();  // giflib fails to open only for memory
    EGifSetGifVersion(writer.Gif, true);                // the frames' delays need GIF89a
    const bool begun = EGifPutScreenDesc(writer.Gif, width, height, 8, 0, map.get()) == GIF_OK &&
                       PutLoopForever(writer.Gif);
    if (!begun) {
        reason = GifReason(writer, writer.Gif->Error);
        return false;
    }
    to.Stream = std::move(stream);
    return true;
}

static bool BeginGifFrameReason(GifRowWriter& to, int delay, std::string& reason) {
    if (to.Stream == nullptr) {
        reason = "not open";
        return false;
    }
    GifRowStream& writer = *to.Stream;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // each frame covers the whole picture
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delay, 0, MaxGifDelayHundredths);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (writer.RowsLeft != 0 ||
        EGifPutExtension(writer.Gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
            GIF_OK ||
        EGifPutImageDesc(writer.Gif, 0, 0, writer.Width, writer.Height, false, nullptr) != GIF_OK) {
        reason = writer.RowsLeft != 0 ? "a frame was left unfinished"
                                      : GifReason(writer, writer.Gif->Error);
        return false;
    }
    writer.RowsLeft = writer.Height;
    return true;
}

static bool WriteGifRowReason(GifRowWriter& to, const uint8_t* row, std::string& reason) {
    if (to.Stream == nullptr) {
        reason = "not open";
        return false;
    }
    GifRowStream& writer = *to.Stream;
    if (writer.RowsLeft <= 0) {
        reason = "a row beyond the frame";
        return false;
    }
    std::memcpy(writer.Row.data(), row, writer.Row.size());
    if (EGifPutLine(writer.Gif, writer.Row.data(), writer.Width) != GIF_OK) {
        reason = GifReason(writer, writer.Gif->Error);
        return false;
    }
    --writer.RowsLeft;
    return true;
}

static bool FinishGifRowsReason(GifRowWriter& to, std::string& reason) {
    if (to.Stream == nullptr) {
        reason = "not open";
        return false;
    }
    // Whatever happens, the animation is done with: a failure abandons it.
    const std::unique_ptr<GifRowStream> stream = std::move(to.Stream);
    GifRowStream& writer = *stream;
    if (writer.RowsLeft != 0) {
        reason = "a frame was left unfinished";
        return false;
    }
    int error = 0;
    const bool closed = EGifCloseFile(writer.Gif, &error) == GIF_OK;  // writes the trailer
    writer.Gif = nullptr;
    if (!closed || !FlushGifSink(writer.Sink)) {
        reason = GifReason(writer, error);
        return false;
    }
    return FinishOutputFile(writer.Out, reason);
}

// ---- The failures, as the companion tells them ----

// The name of the output a writer is writing, for its failures.
static std::string OutputName(const GifRowWriter& writer) {
    return writer.Stream != nullptr ? writer.Stream->Name : std::string();
}

Outcome BeginGifRows(GifRowWriter& writer, const std::string& name, int width, int height,
                     const std::vector<PngColor>& palette) {
    std::string reason;
    if (!BeginGifRowsReason(writer, name, width, height, palette, reason)) {
        return WriteFailure(name, reason);
    }
    writer.Stream->Name = name;
    return std::nullopt;
}

Outcome BeginGifFrame(GifRowWriter& writer, int delay) {
    std::string reason;
    if (!BeginGifFrameReason(writer, delay, reason))
        return WriteFailure(OutputName(writer), reason);
    return std::nullopt;
}

Outcome WriteGifRow(GifRowWriter& writer, const uint8_t* row) {
    std::string reason;
    if (!WriteGifRowReason(writer, row, reason)) return WriteFailure(OutputName(writer), reason);
    return std::nullopt;
}

Outcome FinishGifRows(GifRowWriter& writer) {
    const std::string name = OutputName(writer);
    std::string reason;
    if (!FinishGifRowsReason(writer, reason)) return WriteFailure(name, reason);
    return std::nullopt;
}
