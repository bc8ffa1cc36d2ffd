// PNG pictures read a row at a time through the careful reader: depth maps and texture tiles of any
// kind libpng reads, as grey or colour rows. Memory does not grow with the picture's height; memory
// that runs out, in libpng or here, ends a read in std::bad_alloc.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/render.h"

// The largest side of a picture read, in pixels.
constexpr int MaxPngSide = MaxPictureSide;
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
    bool OutOfMemory = false;     // libpng wanted memory: the read ends in std::bad_alloc
    char Message[200] = "";
    char Warning[200] = "";  // the last warning: libpng explains some refusals only there
};

// count pixels of `channels` values each (grey, grey + alpha, RGB, RGBA, 8 or 16 bits a value) into
// grey: colour weighted as the eye sees it, 299/587/114, then laid over black by its alpha. The
// rule every reader of the companion turns a picture into grey by.
void GreyFromValues(const uint8_t* values, int channels, int count, uint8_t* grey);
void GreyFromValues(const uint16_t* values, int channels, int count, uint16_t* grey);

// Opens name for reading, as the companion takes inputs ("-" and pipes too), and reads the
// picture's header: Width and Height are then known. Nothing, or the failure ("cannot open NAME:
// ..." or "NAME: not a readable PNG picture (...)") with nothing held.
Outcome BeginPngRead(PngRowReader& reader, const std::string& name, PngRowForm form);
// The same on a descriptor already open, whose first `taken` bytes (at most 8, the start of the
// signature) have been read by the caller to tell what the input is; those bytes are given back in
// `start`. The reader closes fd in every case.
Outcome BeginPngReadOn(PngRowReader& reader, int fd, const uint8_t* start, size_t taken,
                       const std::string& name, PngRowForm form);
// The next row, top first: Width values (4 x Width for Rgba16) of the form's size. The failure of a
// damaged picture; the reader then holds nothing more of use and lets go of it as
// it goes.
Outcome ReadPngRow(PngRowReader& reader, uint8_t* row);
Outcome ReadPngRow(PngRowReader& reader, uint16_t* row);
// After the last row: the rest of the picture checked to its end, the reader ended. The failure
// when the picture is damaged there.
Outcome FinishPngRead(PngRowReader& reader);
