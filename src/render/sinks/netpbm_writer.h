// Netpbm pictures written a row at a time through the careful writer, in their raw forms: PBM
// (P4), PGM (P5), PPM (P6) and PAM (P7) of black and white, 8-bit grey or 8-bit RGB. Like netpbm's
// own, they say nothing of a resolution. Memory does not grow with the picture's height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "render/failure.h"
#include "render/render.h"

// What a netpbm picture holds, a row in: Bits one byte a pixel, 0 black and anything else white;
// Grey one byte a pixel; Rgb three.
enum class NetpbmKind { Bits, Grey, Rgb };

// One picture being written. It owns its output: unless FinishNetpbmRows put the picture in place,
// the output is abandoned when the writer goes.
struct NetpbmRowWriter {
    std::string Name;
    OutputFile Out;
    bool Open = false;
    PictureFormat Format = PictureFormat::Pam;
    NetpbmKind Kind = NetpbmKind::Grey;
    int Width = 0;
    std::vector<uint8_t> Row;      // one row as the file holds it
    std::vector<uint8_t> Pending;  // rows gathered into a block before they go to the output
};

// Starts writing name ("-" and streams too) in format (Pbm, Pgm, Ppm or Pam), which the caller has
// checked holds kind: the header written. Nothing, or the failure with nothing written.
Outcome BeginNetpbmRows(NetpbmRowWriter& writer, const std::string& name, PictureFormat format,
                        NetpbmKind kind, int width, int height);
// The next row, top first. Nothing, or the failure; the picture is then abandoned.
Outcome WriteNetpbmRow(NetpbmRowWriter& writer, const uint8_t* row);
// After the last row: the picture put in place. On failure nothing is left of it.
Outcome FinishNetpbmRows(NetpbmRowWriter& writer);
