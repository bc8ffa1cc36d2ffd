// The decoder's block pipeline: a stereogram's grey rows read a block at a time, decoded on the
// crew's threads while the next block is read and the one before written, and handed to a sink a
// row at a time. Memory does not grow with the picture's height.
#pragma once

#include <cstdint>
#include <functional>

#include "render/failure.h"
#include "render/sources/picture_reader.h"
#include "sirds/sirds.h"

// Where the decoded rows go: one row at a time, top first, width greys; nothing or the failure.
using GreyRowSink = std::function<Outcome(const uint8_t* row)>;

// The depth of the picture `reader` has begun (8-bit grey rows, reader.Width no less than the
// settings allow: CheckSirdsDecodeSettings passed) decoded by DecodeSirdsRows, on `threads`
// threads (0: one a processor), and handed to sink a row at a time, the same bytes as
// DecodeSirdsPicture of the whole picture. The picture is read to its end, after a failed write
// too. Nothing, or the read's failure, or else the write's.
Outcome StreamDecodedPicture(const SirdsDecodeSettings& settings, PictureRowReader& reader,
                             int threads, const GreyRowSink& sink);
