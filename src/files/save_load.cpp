// The Save and Load commands: the canvas to and from a drawing file named in the file dialog.
// Save never destroys the file it replaces; Load puts only a whole, genuine drawing on the canvas.
#include "files/save_load.h"

#include <cstdint>
#include <string>

#include "base/screen_geometry.h"
#include "disk/careful_file.h"
#include "files/drawing_file.h"
#include "files/find_file.h"
#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "state/state.h"
#include "widgets/dialogs.h"
#include "widgets/frames.h"

// A message on the status line, then a click to acknowledge it; the pointer is shown again first.
static void ReportAndWait(const std::string& message) {
    HideMouse();
    ShowStatus(message);
    ShowMouse();
    WaitClick();
}

// The one screen-save buffer, claimed for the canvas block for the length of one command.
static void ClaimCanvasBuffer() {
    ClaimSaveUnder(CanvasLeft, CanvasTop, CanvasRight, CanvasBottom);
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
    // A drawing copied from a DOS disk is saved under its own name, whatever the case typed.
    const bool saved = WriteDrawingFile(MatchNameIgnoringCase(DrawingFileName), SaveUnder);
    ReleaseSaveUnder();
    ShowMouse();
    if (!saved) ReportAndWait("Could not save file: " + DrawingFileName);
}

void LoadDrawing() {
    if (!AskFileName("Load screen from disk file")) return;
    if (DrawingFileName.empty()) {
        ReportAndWait("No file name given");
        return;
    }
    const std::string name = MatchNameIgnoringCase(DrawingFileName);
    if (!FindOrdinaryFile(name)) {
        ReportAndWait("Could not find file: " + DrawingFileName);
        return;
    }
    HideMouse();
    ClaimCanvasBuffer();
    const DrawingReadResult result = ReadDrawingFile(name, SaveUnder);
    // The block goes on the canvas only once it has been read whole and checked.
    if (result == DrawingReadResult::Ok) PutImage(CanvasLeft, CanvasTop, SaveUnder, CopyPut);
    ReleaseSaveUnder();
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
