// The print of the drawing: the canvas as it stands on the screen through the companion's
// stereogram engine at a print's settings, 300 dots an inch and 10 inches wide. The window's print
// key, the replay tool's `print` and the web page's print panel all make it here; each writes the
// rows its own way (a PNG file, an RGBA buffer), so nothing here reads or writes a file, and the
// engine's threads are the caller's to choose (one in a page without threads).
#pragma once

#include <cstdint>

#include "render/failure.h"
#include "render/options.h"
#include "render/pipeline/sirds_stream.h"
#include "render/render.h"

// A print's size at its defaults: 10 inches wide at 300 dots an inch, 3000 pixels.
constexpr double PrintDpi = 300;
constexpr double PrintWidthInches = 10;

// The companion's options for a print at its defaults, as `quorvantis-render sirds DRAWING.sav
// PRINT.png --dpi 300 --width-in 10 --seed SEED` has them: eye separation 2.5 inches, depth of
// field 0.333, the default oversampling, guide marks, wall-eyed, black and white dots, one thread
// a processor. No files. The caller may change any of it (size, dpi, eyes, colours, threads...).
RenderOptions PrintOptions(uint32_t seed);

// The drawing as it stands, as Save would write it: the canvas of page 0 (CanvasColumns x
// CanvasRows colours, rows top first), with what an open dialog covers of it taken from the
// screen-save buffer. No page and nothing of the graphics layer is changed; it works the same
// while the result view is shown, page 0 still holding the drawing.
CanvasPixels CanvasAsItStands();

// The print of canvas by options (its seed: options.Seed, else the time of day): the same depth
// source and the same stereogram that `quorvantis-render sirds` makes of the canvas saved as a
// drawing file, its form handed to begin and then its rows, the guide band first, to sink.
// makeTile makes the pattern's tile, or is empty for the dots. Nothing, or the failure.
Outcome StreamPrint(const RenderOptions& options, const CanvasPixels& canvas,
                    const SirdsTileMaker& makeTile, const SirdsPictureBegin& begin,
                    const SirdsRowSink& sink);
