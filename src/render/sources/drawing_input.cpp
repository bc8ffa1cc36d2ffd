// Drawing files read as the program reads them, with the companion's messages.
#include "render/sources/drawing_input.h"

#include "disk/careful_file.h"
#include "files/drawing_file.h"

// Reads a canvas block through the program's own drawing reader and turns each of its results into
// the companion's failure, worded with the input's name.
Outcome ReadDrawingInput(const std::string& name, ImageBlock& block) {
    std::string reason;
    switch (ReadDrawingFile(name, block, FileKinds::StreamsToo, &reason)) {
        case DrawingReadResult::Ok:
            return std::nullopt;
        case DrawingReadResult::Missing:
            // rfind from position 0 tests for a prefix; any other reason under Missing is quoted
            // in full.
            if (reason.rfind("no such file", 0) == 0) return ReadFailure(name, "no such file");
            return ReadFailure(name, "not a drawing file (" + reason + ")");
        case DrawingReadResult::Unreadable:
            return ReadFailure(name, "cannot be read: " + reason);
        case DrawingReadResult::NotADrawing:
            break;
    }
    return ReadFailure(name,
                       "not a drawing file (a drawing file is one 401 x 241 canvas block of " +
                           std::to_string(DrawingFileSize) + " bytes)");
}
