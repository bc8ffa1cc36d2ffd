// Animated GIF pictures written a row at a time through giflib into the careful writer: frames of
// one size sharing one palette, shown in a loop that never ends, with memory that does not grow
// with the picture's height or its number of frames.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "render/render.h"

// giflib's bytes on their way to the output: gathered into blocks and handed on. After the first
// failure nothing more is written and the reason is kept.
struct GifSink {
    OutputFile* Out = nullptr;
    std::vector<uint8_t> Pending;
    std::string Reason;
};

// One animation being written. Its fields are the writer's own; it stays where it was begun
// (giflib holds the sink's address).
struct GifRowWriter {
    GifFileType* Gif = nullptr;
    OutputFile Out;
    GifSink Sink;
    int Width = 0, Height = 0;
    int RowsLeft = 0;               // of the frame begun
    std::vector<GifPixelType> Row;  // giflib masks the row it is given, so it gets a copy
};

// The longest time a frame can be shown: 65535 hundredths of a second.
constexpr int MaxGifDelayHundredths = 65535;
// The largest side of a GIF picture.
constexpr int MaxGifSide = 65535;

// Starts writing name (with "-" and streams taken, as the companion takes them): an animation of
// frames of width x height pixels (1..MaxGifSide each), each pixel one byte, an index into palette
// (2..256 entries, kept as the global colour table, padded with black to a power of two), looping
// forever. False with the reason, and nothing written, on failure.
bool BeginGifRows(GifRowWriter& writer, const std::string& name, int width, int height,
                  const std::vector<PngColor>& palette, std::string& reason);
// Starts the next frame, the whole picture, shown for delay hundredths of a second
// (0..MaxGifDelayHundredths). The frame before must be complete.
bool BeginGifFrame(GifRowWriter& writer, int delay, std::string& reason);
// The frame's next row, top first: Width bytes. False with the reason on failure; the writer must
// then be abandoned.
bool WriteGifRow(GifRowWriter& writer, const uint8_t* row, std::string& reason);
// After the last row of the last frame: the animation put in place. On failure nothing is left
// of it.
bool FinishGifRows(GifRowWriter& writer, std::string& reason);
// Ends an animation that failed: everything is left as it was (a stream keeps what it was given).
void AbandonGifRows(GifRowWriter& writer);
