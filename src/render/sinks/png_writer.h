// PNG pictures written a row at a time through the careful writer: the stereograms in up to 256
// colours or RGB, and the decoder's and the text command's grey depth. Memory does not grow with
// the picture's height.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "platform/png.h"
#include "render/render.h"

// One picture being written. Its fields are the writer's own.
struct PngRowWriter {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    OutputFile Out;
    PngSink Sink;  // libpng's bytes on their way to Out
    int Width = 0;
    int Bits = 8;                 // bits a pixel in the file: below 8, rows are packed here
    std::vector<uint8_t> Packed;  // one row packed, as the file holds it
};

// How hard the picture's bytes are squeezed. Small: zlib's usual effort. Quick: its fastest, for
// pictures of random dots, which barely compress however hard it tries (a few per cent larger
// files for a fraction of the time); the pixels are the same either way.
enum class PngDeflate { Small, Quick };

// Starts writing name (with "-" and streams taken, as the companion takes them): width x height
// pixels, each one byte, an index into palette (2..256 entries; the picture is stored in 1, 2, 4
// or 8 bits a pixel, the fewest that hold them) or, with an empty palette, 8-bit grey. False with
// the reason, and nothing written, on failure.
bool BeginPngRows(PngRowWriter& writer, const std::string& name, int width, int height,
                  const std::vector<PngColor>& palette, std::string& reason,
                  PngDeflate deflate = PngDeflate::Small);
// Starts writing an 8-bit RGB picture, as BeginPngRows: each row 3 x width bytes, red, green and
// blue for each pixel in turn.
bool BeginPngRgbRows(PngRowWriter& writer, const std::string& name, int width, int height,
                     std::string& reason);
// The next row, top first: Width bytes (3 x Width for an RGB picture). False with the reason on
// failure; the writer must then be abandoned.
bool WritePngRow(PngRowWriter& writer, const uint8_t* row, std::string& reason);
// After the last row: the picture put in place. On failure nothing is left of it.
bool FinishPngRows(PngRowWriter& writer, std::string& reason);
// Ends a picture that failed: everything is left as it was (a stream keeps what it was given).
void AbandonPngRows(PngRowWriter& writer);
