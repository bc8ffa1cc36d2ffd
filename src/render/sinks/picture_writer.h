// The engine's pictures written a row at a time in the format asked for or named by the output: a
// PNG (its dpi in a pHYs chunk when one is given) or a raw netpbm picture. Either way through the
// careful writer, owned by the writer object and abandoned unless finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/render.h"
#include "render/sinks/netpbm_writer.h"
#include "render/sinks/png_writer.h"

// The format an output is written in: the one given, or else the one its name ends in (.pbm, .pgm,
// .ppm, .pam, any case), or else PNG.
PictureFormat OutputFormatOf(const std::string& name, PictureFormat given);
// "png", "pbm"...: the format's name as --format takes it; FromName for a name it does not know.
PictureFormat PictureFormatNamed(const std::string& name);

// What the rows of a picture are: one byte a pixel, an entry of Palette (2..256 colours) or, with
// an empty palette, a grey; or with Rgb three bytes a pixel.
struct PictureRows {
    int Width = 0, Height = 0;
    std::vector<PngColor> Palette;
    bool Rgb = false;
    PngDeflate Deflate = PngDeflate::Small;  // a PNG's
    double Dpi = 0;                          // a PNG's pHYs chunk, 0 for none
    bool NewFile = false;  // a PNG made new, never replacing anything (PngRowWriter::NewFile)
};

// One picture being written, move-only.
struct PictureRowWriter {
    bool Netpbm = false;
    PngRowWriter Png;
    NetpbmRowWriter Pnm;
    std::vector<uint8_t> ValueOf;  // a palette picture as netpbm: each entry's grey, or its RGB
    std::vector<uint8_t> Row;      // a row so translated
    bool Indexed = false, IndexedRgb = false;
};

// Starts writing name ("-" too) in format (FromName taken by the name). A format that cannot hold
// the picture (a PBM of grey or colour, a PGM of colour) is a usage error naming both; else
// nothing, or the failure with nothing written.
Outcome BeginPictureRows(PictureRowWriter& writer, const std::string& name, PictureFormat format,
                         const PictureRows& rows);
// The next row, top first, as PictureRows says. Nothing, or the failure.
Outcome WritePictureRow(PictureRowWriter& writer, const uint8_t* row);
// After the last row: the picture put in place. On failure nothing is left of it.
Outcome FinishPictureRows(PictureRowWriter& writer);
