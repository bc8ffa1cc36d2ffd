// Animated GIF pictures written a row at a time through giflib into the careful writer: frames of
// one size sharing one palette, shown in a loop that never ends, with memory that does not grow
// with the picture's height or its number of frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/render.h"

struct GifRowStream;  // giflib's state, the output and the sink between them

// One animation being written, move-only. It owns its output: unless FinishGifRows put the
// animation in place, the output is abandoned when the writer goes, leaving everything as it was
// (a stream keeps what it was given), so no early return leaves a half-made file.
struct GifRowWriter {
    GifRowWriter();
    GifRowWriter(GifRowWriter&&) noexcept;
    GifRowWriter& operator=(GifRowWriter&&) noexcept;
    ~GifRowWriter();
    std::unique_ptr<GifRowStream> Stream;  // where it is: giflib holds the sink's address
};

// The longest time a frame can be shown: 65535 hundredths of a second.
constexpr int MaxGifDelayHundredths = 65535;
// The largest side of a GIF picture.
constexpr int MaxGifSide = 65535;

// Starts writing name (with "-" and streams taken, as the companion takes them): an animation of
// frames of width x height pixels (1..MaxGifSide each), each pixel one byte, an index into palette
// (2..256 entries, kept as the global colour table, padded with black to a power of two), looping
// forever. Nothing, or the failure with nothing written. An animation the writer held before is
// abandoned.
Outcome BeginGifRows(GifRowWriter& writer, const std::string& name, int width, int height,
                     const std::vector<PngColor>& palette);
// Starts the next frame, the whole picture, shown for delay hundredths of a second
// (0..MaxGifDelayHundredths). The frame before must be complete.
Outcome BeginGifFrame(GifRowWriter& writer, int delay);
// The frame's next row, top first: Width bytes. Nothing, or the failure; the animation is then
// abandoned with the writer.
Outcome WriteGifRow(GifRowWriter& writer, const uint8_t* row);
// After the last row of the last frame: the animation put in place. On failure nothing is left
// of it.
Outcome FinishGifRows(GifRowWriter& writer);
