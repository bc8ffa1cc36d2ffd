// depth: a picture's rows (PNG or netpbm) fitted into the canvas, saved as a drawing file through the program's
// own Save.
#include "render/commands/depth.h"

#include <vector>

#include "disk/careful_file.h"
#include "files/drawing_file.h"
#include "render/failure.h"
#include "render/faithful/faithful.h"
#include "render/render.h"
#include "render/sources/picture_reader.h"

// Streams the picture through a one-row buffer into a canvas held whole, which becomes the drawing
// once the last fitted row is in.
Outcome RunDepth(const RenderOptions& options) {
    PictureRowReader reader;
    if (Outcome failed = BeginPictureRead(reader, options.Files[0], PngRowForm::Grey8)) {
        return failed;
    }
    const DepthFit fit = options.SquarePixels ? DepthFit::SquarePixels : DepthFit::Screen;
    const DepthFitBox box = FitDepthPicture(reader.Width, reader.Height, fit);
    CanvasPixels canvas(static_cast<size_t>(CanvasColumns) * CanvasRows, 0);
    std::vector<uint8_t> greys(static_cast<size_t>(reader.Width));
    for (long y = 0; y < box.FitH; ++y) {
        // Source rows are read forward only. If canvas row 0 shows source row 0 and canvas row 1
        // shows row 3, rows 1 to 3 are read and the last stays in greys; if canvas row 1 shows row
        // 0 again, nothing is read and greys serves twice.
        while (reader.NextRow <= DepthFitSourceRow(box, y)) {
            if (Outcome failed = ReadPictureRow(reader, greys.data())) return failed;
        }
        FitDepthRow(box, y, greys.data(), canvas);
    }
    // Comes before the output is touched, so a picture that fails here leaves no drawing written.
    if (Outcome failed = FinishPictureRead(reader)) return failed;
    if (!OpenRenderGraphics()) return OtherFailure("graphics mode refused");
    const ImageBlock block = CanvasToBlock(canvas);
    std::string reason;
    if (!WriteDrawingFile(options.Files[1], block, FileKinds::StreamsToo, &reason)) {
        return WriteFailure(options.Files[1], reason);
    }
    return std::nullopt;
}
