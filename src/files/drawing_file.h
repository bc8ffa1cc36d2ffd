// The drawing file: one image block of the 401 x 241 canvas, 49,170 bytes. Read and written by
// the Save and Load commands and by the command-line companion.
#pragma once

#include <string>

#include "disk/careful_file.h"
#include "gfx/graph.h"

constexpr uint16_t DrawingFileSize = 49170;

// The companion also takes streams (kinds) and tells the system's reason for a failure.
enum class DrawingReadResult { Ok, Missing, Unreadable, NotADrawing };
DrawingReadResult ReadDrawingFile(const std::string& name, ImageBlock& block,
                                  FileKinds kinds = FileKinds::OrdinaryOnly,
                                  std::string* reason = nullptr);
// Writes through the careful writer: on failure the target is as it was and nothing is left.
bool WriteDrawingFile(const std::string& name, const ImageBlock& block,
                      FileKinds kinds = FileKinds::OrdinaryOnly, std::string* reason = nullptr);
