// Animated GIF pictures written a row at a time through giflib into the careful writer.
#include "render/sinks/gif_writer.h"

#include <algorithm>
#include <cstring>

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
    sink.Pending.insert(sink.Pending.end(), bytes, bytes + count);
    if (sink.Pending.size() >= GifSinkBlock && !FlushGifSink(sink)) return 0;
    return count;
}

// The reason of a failure: the output's when it failed, else giflib's own.
static std::string GifReason(const GifRowWriter& writer, int error) {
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

bool BeginGifRows(GifRowWriter& writer, const std::string& name, int width, int height,
                  const std::vector<PngColor>& palette, std::string& reason) {
    if (width < 1 || height < 1 || width > MaxGifSide || height > MaxGifSide ||
        palette.size() < 2 || palette.size() > 256) {
        reason = "no picture to write";
        return false;
    }
    int bits = 1;
    while ((size_t{1} << bits) < palette.size()) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (map == nullptr) {
        reason = "out of memory";
        return false;
    }
    for (int i = 0; i < map->ColorCount; ++i) {
        const PngColor c = static_cast<size_t>(i) < palette.size() ? palette[i] : PngColor{};
        map->Colors[i] = {c.R, c.G, c.B};
    }
    if (!BeginOutputFile(name, FileKinds::StreamsToo, writer.Out, reason)) {
        GifFreeMapObject(map);
        return false;
    }
    writer.Sink.Out = &writer.Out;
    writer.Width = width;
    writer.Height = height;
    writer.RowsLeft = 0;
    writer.Row.resize(static_cast<size_t>(width));
    int error = 0;
    writer.Gif = EGifOpen(&writer.Sink, GifToSink, &error);
    if (writer.Gif == nullptr) {
        GifFreeMapObject(map);
        reason = "out of memory";
        AbandonOutputFile(writer.Out);
        return false;
    }
    EGifSetGifVersion(writer.Gif, true);  // the frames' delays need GIF89a
    // The screen descriptor keeps its own copy of the colour table.
    const bool begun = EGifPutScreenDesc(writer.Gif, width, height, 8, 0, map) == GIF_OK &&
                       PutLoopForever(writer.Gif);
    GifFreeMapObject(map);
    if (!begun) {
        reason = GifReason(writer, writer.Gif->Error);
        AbandonGifRows(writer);
        return false;
    }
    return true;
}

bool BeginGifFrame(GifRowWriter& writer, int delay, std::string& reason) {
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

bool WriteGifRow(GifRowWriter& writer, const uint8_t* row, std::string& reason) {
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

bool FinishGifRows(GifRowWriter& writer, std::string& reason) {
    if (writer.RowsLeft != 0) {
        reason = "a frame was left unfinished";
        AbandonGifRows(writer);
        return false;
    }
    int error = 0;
    const bool closed = EGifCloseFile(writer.Gif, &error) == GIF_OK;  // writes the trailer
    writer.Gif = nullptr;
    if (!closed || !FlushGifSink(writer.Sink)) {
        reason = GifReason(writer, error);
        AbandonOutputFile(writer.Out);
        return false;
    }
    return FinishOutputFile(writer.Out, reason);
}

void AbandonGifRows(GifRowWriter& writer) {
    if (writer.Gif != nullptr) {
        writer.Sink.Reason = "abandoned";  // the trailer goes nowhere
        int error = 0;
        EGifCloseFile(writer.Gif, &error);
        writer.Gif = nullptr;
    }
    AbandonOutputFile(writer.Out);
}
