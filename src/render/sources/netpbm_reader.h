// Netpbm pictures read a row at a time: PBM (P1, P4), PGM (P2, P5), PPM (P3, P6) and PAM (P7, of
// one to four values a pixel: grey, grey and alpha, RGB, RGB and alpha), plain or raw, any maxval
// from 1 to 65535. Each row is handed over in the same forms as a PNG's (PngRowForm), its values
// scaled from the maxval to 8 or 16 bits first and then weighted and laid over black as a PNG's
// are, so a picture gives the same rows in either format. Memory does not grow with the height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/sources/png_reader.h"

// Whether the first bytes of an input are a netpbm picture's magic number, "P1".."P7".
bool HasNetpbmMagic(const uint8_t* bytes, size_t count);

// One picture being read. Its fields are the reader's own; it closes its input when it is ended or
// goes out of scope.
struct NetpbmRowReader {
    NetpbmRowReader() = default;
    NetpbmRowReader(const NetpbmRowReader&) = delete;
    NetpbmRowReader& operator=(const NetpbmRowReader&) = delete;
    ~NetpbmRowReader();
    int Fd = -1;
    std::string Name;
    PngRowForm Form = PngRowForm::Grey8;
    int Width = 0, Height = 0;
    int NextRow = 0;
    char Kind = 0;               // the magic number's digit, '1'..'7'
    bool Plain = false;          // values written as decimal text (P1, P2, P3)
    int Depth = 1;               // values a pixel in the file
    unsigned MaxVal = 1;         // the largest value
    bool BlackIsOne = false;     // PBM: 1 is black
    std::vector<uint8_t> Input;  // bytes read from Fd; InputAt..InputEnd not yet taken
    size_t InputAt = 0, InputEnd = 0;
    std::vector<uint16_t> Samples;  // one row of the file's values
    std::vector<uint16_t> Scaled;   // the same at 8 or 16 bits, as libpng would hand them
    std::vector<uint8_t> Narrow;    // 8-bit colour or alpha values before they are made grey
};

// Reads the header of a picture on fd, whose first `taken` bytes the caller has read to tell what
// it is (given back in `start`); Width, Height and Form are then known (Depth picked as for a PNG:
// Grey8 for grey without alpha whose maxval divides 255, Grey16 for the rest). The reader closes fd
// in every case. Nothing, or the failure naming the picture, with nothing held.
Outcome BeginNetpbmReadOn(NetpbmRowReader& reader, int fd, const uint8_t* start, size_t taken,
                          const std::string& name, PngRowForm form);
// The next row, top first, as ReadPngRow hands it.
Outcome ReadNetpbmRow(NetpbmRowReader& reader, uint8_t* row);
Outcome ReadNetpbmRow(NetpbmRowReader& reader, uint16_t* row);
// After the last row: the rows nobody asked for read too, so data cut short is told; the reader
// ended.
Outcome FinishNetpbmRead(NetpbmRowReader& reader);
