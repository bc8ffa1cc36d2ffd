// depthmap: a drawing file's canvas through the graphics layer, written as a picture.
#include "render/commands/depthmap.h"

#include "render/failure.h"
#include "render/faithful/faithful.h"
#include "render/render.h"
#include "render/sinks/pictures.h"
#include "render/sources/drawing_input.h"

// Takes the drawing as a block, turns it into canvas pixels once graphics mode is open, and passes
// them on with the scale and aspect; a failure before that last call returns with no picture
// begun.
Outcome RunDepthMap(const RenderOptions& options) {
    ImageBlock drawing;
    if (Outcome failed = ReadDrawingInput(options.Files[0], drawing)) return failed;
    if (!OpenRenderGraphics()) return OtherFailure("graphics mode refused");
    const CanvasPixels canvas = BlockToCanvas(drawing);
    return WriteShapedPicture(options.Files[1], canvas.data(), CanvasColumns, CanvasRows,
                              options.Scale, options.Aspect);
}
