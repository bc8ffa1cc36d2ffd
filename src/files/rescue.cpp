// The drawing written to a rescue file when the program is told to end.
#include "files/rescue.h"

#include <algorithm>
#include <cstdio>

#include "disk/careful_file.h"
#include "gfx/graph.h"
#include "base/screen_geometry.h"
#include "widgets/dialogs.h"

std::string RescueName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "rescue%02d.sav", number);
    return name;
}

// Writes the block under a name that must be new; false with the reason.
static bool WriteNewDrawing(const std::string& name, const ImageBlock& block, std::string& reason) {
    OutputFile out;
    if (!BeginNewOutputFile(name, out, reason)) return false;
    // An output not finished is abandoned as it goes.
    return WriteOutputBytes(out, block.data(), block.size(), reason) &&
           FinishOutputFile(out, reason);
}

RescueResult RescueDrawing() {
    RescueResult result;
    const int16_t active = GetActivePage();
    SetActivePage(0);
    // A tool may have the canvas as its viewport; the blocks are taken in screen terms.
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    // A dialog open on the work screen covers part of the canvas; what it covers is in the
    // screen-save buffer.
    if (!SaveUnder.empty()) PutImage(SaveUnderX, SaveUnderY, SaveUnder, CopyPut);
    ImageBlock block(ImageSize(CanvasLeft, CanvasTop, CanvasRight, CanvasBottom), 0);
    GetImage(CanvasLeft, CanvasTop, CanvasRight, CanvasBottom, block);
    SetActivePage(active);
    // Colour 0 in every plane: after the block's header, nothing but zero bytes.
    if (std::all_of(block.begin() + 4, block.end(), [](uint8_t b) { return b == 0; })) {
        result.Empty = true;
        return result;
    }
    const NumberedOutput written = WriteFirstFreeName(
        RescueName, RescueLastNumber, [&block](const std::string& name, std::string& reason) {
            return WriteNewDrawing(name, block, reason);
        });
    result.Saved = written.Written;
    result.Name = written.Name;
    result.Reason = written.Reason;
    return result;
}

std::string RescueMessage(const RescueResult& result) {
    if (result.Empty) return "the canvas was empty: nothing was saved";
    if (result.Saved) return "the drawing was saved as " + result.Name;
    return "the drawing could not be saved: " + result.Reason;
}
