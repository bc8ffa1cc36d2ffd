// Drawing files read as the program reads them, with the companion's messages.
#include "render/sources/drawing_input.h"

#include "disk/careful_file.h"
#include "files/drawing_file.h"

std::string ReadDrawingInput(const std::string& name, ImageBlock& block) {
    std::string reason;
    switch (ReadDrawingFile(name, block, FileKinds::StreamsToo, &reason)) {
        case DrawingReadResult::Ok:
            return "";
        case DrawingReadResult::Missing:
            if (reason.rfind("no such file", 0) == 0) return name + ": no such file";
            return name + ": not a drawing file (" + reason + ")";
        case DrawingReadResult::Unreadable:
            return name + ": cannot be read: " + reason;
        case DrawingReadResult::NotADrawing:
            break;
    }
    return name + ": not a drawing file (a drawing file is one 401 x 241 canvas block of " +
           std::to_string(DrawingFileSize) + " bytes)";
}
