// The drawing file: one image block of the 401 x 241 canvas, 49,170 bytes. Read and written by
// the Save and Load commands and by the command-line companion.
#pragma once

#include <string>

#include "base/screen_geometry.h"
#include "disk/careful_file.h"
#include "gfx/graph.h"

// The canvas block's header words, width - 1 and height - 1 (400 and 240), and its size: the
// header, per row four plane strips of a bit a pixel, and the two spare bytes.
constexpr uint16_t DrawingWidthWord = CanvasRight - CanvasLeft;
constexpr uint16_t DrawingHeightWord = CanvasBottom - CanvasTop;
constexpr uint16_t DrawingFileSize =
    4 + (DrawingHeightWord + 1) * 4 * ((DrawingWidthWord + 8) / 8) + 2;
static_assert(DrawingFileSize == 49170);

// The companion also takes streams (kinds) and tells the system's reason for a failure.
enum class DrawingReadResult { Ok, Missing, Unreadable, NotADrawing };
DrawingReadResult ReadDrawingFile(const std::string& name, ImageBlock& block,
                                  FileKinds kinds = FileKinds::OrdinaryOnly,
                                  std::string* reason = nullptr);
// Writes through the careful writer: on failure the target is as it was and nothing is left.
bool WriteDrawingFile(const std::string& name, const ImageBlock& block,
                      FileKinds kinds = FileKinds::OrdinaryOnly, std::string* reason = nullptr);
