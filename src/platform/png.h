// PNG pictures of pages: colour indices in the adapter's default palette.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "platform/adapter.h"

// libpng's bytes on their way to a careful output: gathered into blocks and handed on. The first
// failure is kept, and libpng is stopped there.
struct PngSink {
    OutputFile* Out = nullptr;
    std::vector<uint8_t> Pending;
    std::string Reason;
    bool OutOfMemory = false;  // the write failed for want of memory (Reason "out of memory")
};
// A libpng write struct whose bytes go to sink and whose errors end the write quietly (the caller
// tells the reason; libpng's want of memory is kept in the sink); nullptr when libpng has no
// memory.
png_structp CreatePngWriteToSink(PngSink& sink);
// Hands the bytes still gathered to the output; false with the reason kept in the sink.
bool FlushPngSink(PngSink& sink);

// A palette colour of a picture.
struct PngColor {
    uint8_t R = 0, G = 0, B = 0;
};

// What a picture's pixels are in the file: entries of a palette, 8-bit grey, 8-bit RGB or 16-bit
// grey (two bytes a pixel, the high byte first, as the file holds them).
enum class PngKind { Palette, Grey, Rgb, Grey16 };

// How a picture is laid out and squeezed: each writer's own settings, so that each keeps writing
// the bytes it always has.
struct PngLayout {
    int Width = 0, Height = 0;
    PngKind Kind = PngKind::Palette;
    std::vector<PngColor> Palette;  // 2..256 entries, stored in the fewest bits that hold them
    bool Unfiltered = false;        // every row without a filter, asked of libpng in so many words
    int CompressionLevel = -1;      // zlib's, -1 for its default
    uint32_t PixelsPerMetre = 0;    // the print's resolution in a pHYs chunk; 0 for none
};

// The one PNG encoder, for the pages' pictures and the companion's: rows in, the file's bytes out
// through a sink into an output its caller has begun and finishes. Its fields are its own; it
// stays where it was begun (libpng holds the sink's address) and lets go of libpng as it goes.
struct PngEncoder {
    PngEncoder() = default;
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;
    ~PngEncoder();
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    PngSink Sink;
    int Width = 0;
    int Bits = 8;                 // bits a pixel in the file: below 8, rows are packed here
    std::vector<uint8_t> Packed;  // one row packed, as the file holds it
};

// Starts the picture into out: its header and palette written. False on failure
// (PngEncoderReason says why); a want of memory for libpng's structs is thrown.
bool BeginPngEncoder(PngEncoder& encoder, OutputFile& out, const PngLayout& layout);
// The next row, top first: one byte a pixel (an entry of the palette, packed here into the file's
// bits, or a grey), three for RGB. False on failure.
bool EncodePngRow(PngEncoder& encoder, const uint8_t* row);
// After the last row: the picture's end written and every byte handed to the output. False on
// failure.
bool FinishPngEncoder(PngEncoder& encoder);
// Why the encoder failed: the output's reason, "out of memory", or that it could not encode.
std::string PngEncoderReason(const PngEncoder& encoder);

// Writes width x height colour indices (rows top first) as a PNG, each pixel scale x scale,
// through the careful writer: the picture appears complete or not at all, and what kinds of
// output are taken besides an ordinary file is the caller's. Returns false on any failure, with
// the system's reason in *reason when given.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     int scale = 1, FileKinds kinds = FileKinds::OrdinaryOnly,
                     std::string* reason = nullptr);

// Writes a page (ScreenWidth x ScreenHeight colour indices) as the window shows it: each column
// columnScale times side by side, and rows rows at the monitor's 4:3 shape, row y showing page row
// PageRowForPictureRow(y, rows). The file is made new through the careful writer and never
// replaces anything: a name that is taken, even by a link to nowhere, fails with "file exists".
// Returns false on any failure, with the system's reason in *reason when given.
bool WriteNewShownPng(const std::string& path, const uint8_t* page, int columnScale, int rows,
                      std::string* reason = nullptr);
