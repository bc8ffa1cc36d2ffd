// Pictures read a row at a time whatever their format: a PNG or a netpbm picture (PBM, PGM, PPM,
// PAM), told apart by their first bytes, from a file, "-" or a pipe. The rows come in the same
// forms (PngRowForm) either way, so a picture gives the same rows in any of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/failure.h"
#include "render/render.h"
#include "render/sources/netpbm_reader.h"
#include "render/sources/png_reader.h"

// One picture being read: the reader of its format, and what the caller needs of it. Width,
// Height and Form are known once it is begun; NextRow is the row the next read hands over.
struct PictureRowReader {
    bool Netpbm = false;
    PngRowReader Png;
    NetpbmRowReader Pnm;
    int Width = 0, Height = 0;
    PngRowForm Form = PngRowForm::Grey8;
    int NextRow = 0;
};

// Opens name ("-" and pipes too) and reads the picture's header. Nothing or the failure, naming
// the picture.
Outcome BeginPictureRead(PictureRowReader& reader, const std::string& name, PngRowForm form);
// The same on a descriptor already open whose first `taken` bytes (at most 8) the caller has read,
// given back in `start`: a netpbm magic number is read as netpbm, anything else as a PNG (which
// refuses what it is not). The reader closes fd in every case.
Outcome BeginPictureReadOn(PictureRowReader& reader, int fd, const uint8_t* start, size_t taken,
                           const std::string& name, PngRowForm form);
// The next row, top first, in the form: Width values (4 x Width for Rgba16).
Outcome ReadPictureRow(PictureRowReader& reader, uint8_t* row);
Outcome ReadPictureRow(PictureRowReader& reader, uint16_t* row);
// After the rows used (all, or fewer): the rows not read yet are read and dropped and the rest
// of the picture checked, the reader ended. Nothing, or the failure where the picture is damaged
// anywhere after the rows used, which a command that fails for another reason tells first.
Outcome FinishPictureRead(PictureRowReader& reader);

// Reads a picture of any format whole as 8-bit grey, at most MaxPicturePixels. Nothing, or the
// failure with picture left as it was.
Outcome ReadGreyPicture(const std::string& path, GreyPicture& picture);
