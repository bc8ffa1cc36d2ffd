// PNG pictures of pages: colour indices in the adapter's default palette.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "platform/platform.h"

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
