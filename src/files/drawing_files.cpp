// The Save and Load commands: the canvas as one image block of 49,170 bytes in a file named in
// the file dialog. Save never destroys the file it replaces; Load puts only a whole, genuine
// drawing on the canvas.
#include "files/drawing_files.h"

#include <unistd.h>

#include <cstdint>
#include <string>

#include "files/find_file.h"
#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "state/state.h"
#include "tools/tools.h"
#include "widgets/dialogs.h"
#include "widgets/frames.h"

// The canvas rectangle, stored whole.
static constexpr int16_t CanvasLeft = Canvas.X1;
static constexpr int16_t CanvasRight = Canvas.X2;
static constexpr int16_t CanvasTop = Canvas.Y1;
static constexpr int16_t CanvasBottom = Canvas.Y2;

// The header words of a canvas block: width - 1 and height - 1.
static constexpr uint16_t DrawingWidthWord = 400;
static constexpr uint16_t DrawingHeightWord = 240;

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

// A message on the status line, then a click to acknowledge it; the pointer is shown again first.
static void ReportAndWait(const std::string& message) {
    HideMouse();
    ShowStatus(message);
    ShowMouse();
    WaitClick();
}

// The one screen-save buffer, claimed for the canvas block for the length of one command.
static void ClaimCanvasBuffer() {
    SaveUnderSize = ImageSize(CanvasLeft, CanvasTop, CanvasRight, CanvasBottom);
    SaveUnder.assign(SaveUnderSize, 0);
}

static void ReleaseCanvasBuffer() {
    SaveUnder.clear();
    SaveUnder.shrink_to_fit();
}

// Asks for the file name; true when the user chose Do It. The dialog is closed before the canvas
// is touched, since it overlaps it.
static bool AskFileName(const std::string& title) {
    OpenFileDialog(2, title);
    const char answer = RunFileDialog();
    CloseFileDialog();
    return answer == 'D';
}

void SaveDrawing() {
    if (!AskFileName("Save screen to disk file")) return;
    if (DrawingFileName.empty()) {
        ReportAndWait("No file name given");
        return;
    }
    HideMouse();
    ClaimCanvasBuffer();
    GetImage(CanvasLeft, CanvasTop, CanvasRight, CanvasBottom, SaveUnder);
    const bool saved = WriteDrawingFile(DrawingFileName, SaveUnder);
    ReleaseCanvasBuffer();
    ShowMouse();
    if (!saved) ReportAndWait("Could not save file: " + DrawingFileName);
}

void LoadDrawing() {
    if (!AskFileName("Load screen from disk file")) return;
    if (DrawingFileName.empty()) {
        ReportAndWait("No file name given");
        return;
    }
    if (!FindOrdinaryFile(DrawingFileName)) {
        ReportAndWait("Could not find file: " + DrawingFileName);
        return;
    }
    HideMouse();
    ClaimCanvasBuffer();
    const DrawingReadResult result = ReadDrawingFile(DrawingFileName, SaveUnder);
    // The block goes on the canvas only once it has been read whole and checked.
    if (result == DrawingReadResult::Ok) PutImage(CanvasLeft, CanvasTop, SaveUnder, CopyPut);
    ReleaseCanvasBuffer();
    ShowMouse();
    switch (result) {
        case DrawingReadResult::Ok:
            break;
        case DrawingReadResult::Missing:
            ReportAndWait("Could not find file: " + DrawingFileName);
            break;
        case DrawingReadResult::Unreadable:
            ReportAndWait("Could not read file: " + DrawingFileName);
            break;
        case DrawingReadResult::NotADrawing:
            ReportAndWait("Not a drawing file: " + DrawingFileName);
            break;
    }
}
