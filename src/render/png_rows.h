// PNG pictures read and written a row at a time through the careful reader and writer: depth maps
// and texture tiles of any kind libpng reads, as grey or colour rows; the stereograms in up to 256
// colours and the decoder's grey depth out. Memory does not grow with the picture's height.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "platform/png.h"

// ---- Reading ----

// The largest side of a picture read, in pixels.
constexpr int MaxPngSide = 20000;
// An interlaced picture brings its rows in seven passes over the whole picture, so it is read whole
// (in the form asked for) before its first row is handed on; it may have at most this many pixels.
constexpr long MaxInterlacedPixels = 16L * 1024 * 1024;

// What each row is read as. Every kind of PNG is converted: palette and grey of 1..4 bits
// expanded, a transparent colour made alpha; then grey weighted from colour 299/587/114 and laid
// over black by its alpha. Grey8 is 8 bits (16-bit pictures scaled to 8); Grey16 16 bits (8-bit
// pictures as 257 v, the same fraction of white), host order; Rgba16 the 16-bit colour before
// weighting, four values a pixel.
// Depth picks one of the two grey forms by the picture: Grey8 for plain grey of at most 8 bits (no
// transparency), whose values it holds exactly, Grey16 for everything else; the reader's Form says
// which, once the header is read. Either way a grey v of 8 bits is the same fraction of white.
enum class PngRowForm { Grey8, Grey16, Rgba16, Depth };

// One picture being read. Its fields are the reader's own; whatever it holds is let go when it is
// ended or goes out of scope.
struct PngRowReader {
    PngRowReader() = default;
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;
    ~PngRowReader();
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    int Fd = -1;
    PngRowForm Form = PngRowForm::Grey8;
    int Width = 0, Height = 0;
    int Channels = 0;      // values a pixel as libpng hands them: grey, grey + alpha, RGB, RGBA
    bool Sixteen = false;  // libpng hands 16 bits a value
    bool Interlaced = false;
    int NextRow = 0;
    std::string Name;
    std::vector<uint8_t> Input;  // bytes read from Fd; InputAt..InputEnd not yet handed to libpng
    size_t InputAt = 0, InputEnd = 0;
    std::vector<uint8_t> Raw;     // one row as libpng hands it
    std::vector<uint8_t> Passed;  // an interlaced picture: one row of a pass, converted
    std::vector<uint8_t> Whole;   // and the whole picture, converted, all rows
    bool TooLarge = false;        // refused for its size: Message says why in full
    char Message[200] = "";
    char Warning[200] = "";  // the last warning: libpng explains some refusals only there
};

// Opens name for reading, as the companion takes inputs ("-" and pipes too), and reads the
// picture's header: Width and Height are then known. False with the message ("cannot open NAME:
// ..." or "NAME: not a readable PNG picture (...)"), nothing held.
bool BeginPngRead(PngRowReader& reader, const std::string& name, PngRowForm form,
                  std::string& error);
// The same on a descriptor already open, whose first `taken` bytes (at most 8, the start of the
// signature) have been read by the caller to tell what the input is; those bytes are given back in
// `start`. The reader closes fd in every case.
bool BeginPngReadOn(PngRowReader& reader, int fd, const uint8_t* start, size_t taken,
                    const std::string& name, PngRowForm form, std::string& error);
// The next row, top first: Width values (4 x Width for Rgba16) of the form's size. False with the
// message on a damaged picture; the reader must then be ended.
bool ReadPngRow(PngRowReader& reader, uint8_t* row, std::string& error);
bool ReadPngRow(PngRowReader& reader, uint16_t* row, std::string& error);
// After the last row: the rest of the picture checked to its end, the reader ended. False with
// the message when the picture is damaged there.
bool FinishPngRead(PngRowReader& reader, std::string& error);
// Ends a read at any point; nothing is held afterwards.
void EndPngRead(PngRowReader& reader);

// ---- Writing ----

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

// A palette colour of the picture.
struct PngColor {
    uint8_t R = 0, G = 0, B = 0;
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
