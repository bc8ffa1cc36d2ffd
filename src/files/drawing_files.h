// The Save and Load commands and the drawing file: one image block of the canvas, 49,170 bytes.
#pragma once

#include <string>

#include "gfx/graph.h"

constexpr uint16_t DrawingFileSize = 49170;

void SaveDrawing();
void LoadDrawing();

// The file operations under the two commands, also used by the command-line companion.
enum class DrawingReadResult { Ok, Missing, Unreadable, NotADrawing };
DrawingReadResult ReadDrawingFile(const std::string& name, ImageBlock& block);
// Writes under a temporary name in the same directory and renames over the target only after a
// complete write and close; on failure the target is untouched and no temporary file is left.
bool WriteDrawingFile(const std::string& name, const ImageBlock& block);
