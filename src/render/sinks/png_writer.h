// PNG pictures written a row at a time through the careful writer: the stereograms in up to 256
// colours or RGB, and the decoder's and the text command's grey depth. Memory does not grow with
// the picture's height.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/render.h"

struct PngRowStream;  // libpng's structs, the output and the sink between them

// One picture being written, move-only. It owns its output: unless FinishPngRows put the picture
// in place, the output is abandoned when the writer goes, leaving everything as it was (a stream
// keeps what it was given), so no early return leaves a half-made file.
struct PngRowWriter {
    PngRowWriter();
    PngRowWriter(PngRowWriter&&) noexcept;
    PngRowWriter& operator=(PngRowWriter&&) noexcept;
    ~PngRowWriter();
    std::unique_ptr<PngRowStream> Stream;  // where it is: libpng holds the sink's address
    // The pictures begun must be new files: the name free, and never replacing a file made under
    // it meanwhile (the careful writer's BeginNewOutputFile; a taken name fails with "file
    // exists").
    bool NewFile = false;
};

// How hard the picture's bytes are squeezed. Small: zlib's usual effort. Quick: its fastest, for
// pictures of random dots, which barely compress however hard it tries (a few per cent larger
// files for a fraction of the time); the pixels are the same either way.
enum class PngDeflate { Small, Quick };

// Starts writing name (with "-" and streams taken, as the companion takes them): width x height
// pixels, each one byte, an index into palette (2..256 entries; the picture is stored in 1, 2, 4
// or 8 bits a pixel, the fewest that hold them) or, with an empty palette, 8-bit grey. Nothing, or
// the failure with nothing written. A picture the writer held before is abandoned. A dpi above 0
// is told in a pHYs chunk, so the picture prints at its size; 0 writes none.
Outcome BeginPngRows(PngRowWriter& writer, const std::string& name, int width, int height,
                     const std::vector<PngColor>& palette, PngDeflate deflate = PngDeflate::Small,
                     double dpi = 0);
// Starts writing an 8-bit RGB picture, as BeginPngRows: each row 3 x width bytes, red, green and
// blue for each pixel in turn.
Outcome BeginPngRgbRows(PngRowWriter& writer, const std::string& name, int width, int height,
                        double dpi = 0);

// Starts writing a 16-bit grey picture, as BeginPngRows: each row 2 x width bytes, each pixel's
// high byte first.
Outcome BeginPngGrey16Rows(PngRowWriter& writer, const std::string& name, int width, int height,
                           PngDeflate deflate = PngDeflate::Small, double dpi = 0);

// The pixels a metre of a pHYs chunk for a dpi: round(dpi / 0.0254).
uint32_t PixelsPerMetreOf(double dpi);
// The next row, top first: Width bytes (3 x Width for an RGB picture). Nothing, or the failure;
// the picture is then abandoned with the writer.
Outcome WritePngRow(PngRowWriter& writer, const uint8_t* row);
// After the last row: the picture put in place. On failure nothing is left of it.
Outcome FinishPngRows(PngRowWriter& writer);
