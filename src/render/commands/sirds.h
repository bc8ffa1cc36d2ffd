// sirds: a random-dot stereogram by the stereogram engine (sirds/sirds.h) of a drawing file or a
// grey depth picture, streamed through the block pipeline into a PNG.
#pragma once

#include <cstdint>
#include <string>

#include "render/failure.h"
#include "render/options.h"
#include "render/pipeline/sirds_stream.h"
#include "render/sources/depth_source.h"

// The stereogram of Files[0] into Files[1]. Nothing, or its failure.
Outcome RunSirds(const RenderOptions& options);

// The stereogram of a depth source written as sirds writes it: StreamSirdsStereogram's rows into
// output, in format (by its name for FromName), a PNG with the dpi in its pHYs chunk; with newFile
// a PNG made new, never replacing anything ("file exists" when the name is taken). The one way
// both the command and the print of the drawing on the screen write their pictures. Nothing, or
// the failure, with nothing left of the picture.
Outcome WriteSirdsStereogram(const EngineOptions& options, uint32_t seed, DepthSource& source,
                             const SirdsTileMaker& makeTile, const std::string& output,
                             PictureFormat format, bool newFile = false);
