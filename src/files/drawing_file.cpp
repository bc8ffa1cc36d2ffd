// The drawing file: the canvas as one image block of 49,170 bytes, read whole and checked, and
// written through the careful writer so that a failed write never costs the file it replaces.
#include "files/drawing_file.h"

#include <unistd.h>

#include <cstdint>
#include <string>

static uint16_t WordAt(const ImageBlock& block, size_t offset) {
    return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

bool WriteDrawingFile(const std::string& name, const ImageBlock& block, FileKinds kinds,
                      std::string* reason) {
    std::string why;
    return WriteWholeFile(name, kinds, block.data(), block.size(), reason ? *reason : why);
}

DrawingReadResult ReadDrawingFile(const std::string& name, ImageBlock& block, FileKinds kinds,
                                  std::string* reason) {
    std::string why;
    std::string& problem = reason ? *reason : why;
    int fd = -1;
    switch (OpenInputFile(name, kinds, fd, problem)) {
        case InputResult::Ok:
            break;
        case InputResult::Missing:
        case InputResult::NotOrdinary:
            return DrawingReadResult::Missing;
        case InputResult::Unreadable:
            return DrawingReadResult::Unreadable;
    }
    // Only the first DrawingFileSize bytes count; a longer file's rest is never read.
    ImageBlock bytes;
    const bool read = ReadInputBytes(fd, DrawingFileSize, bytes, problem);
    const bool closed = close(fd) == 0;
    if (!read || !closed) return DrawingReadResult::Unreadable;
    if (bytes.size() < DrawingFileSize || WordAt(bytes, 0) != DrawingWidthWord ||
        WordAt(bytes, 2) != DrawingHeightWord) {
        return DrawingReadResult::NotADrawing;
    }
    block = std::move(bytes);
    return DrawingReadResult::Ok;
}
