// The decoder's block pipeline: blocks of rows read, decoded and written in turn, the reading and
// the writing beside the decoding on threads of their own.
#include "render/pipeline/decode_stream.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "render/pipeline/beside_step.h"
#include "sirds/threads.h"

// The rows decoded at once: a few for each thread, but never more than this many bytes a block
// unless that leaves less than a row a thread.
constexpr int DecodeBlockRowsEach = 3;
constexpr int64_t DecodeBlockBytes = 4 << 20;

Outcome StreamDecodedPicture(const SirdsDecodeSettings& settings, PictureRowReader& reader,
                             int threads, const GreyRowSink& sink) {
    const int width = reader.Width, height = reader.Height;
    const int r = settings.WindowRadius;
    threads = SirdsThreadCount(threads);
    const int block = static_cast<int>(
        std::clamp<int64_t>(int64_t{DecodeBlockRowsEach} * threads, 1,
                            std::max<int64_t>({threads, DecodeBlockBytes / width, 1})));
    // The rows read, each in place (row y at y mod held): a block's rows and r on either side of
    // them while they are decoded, and the next block's rows as they are read meanwhile, which
    // are the rows after those, so none of them is overwritten before its last use.
    const int held = static_cast<int>(std::min<int64_t>(height, 2 * int64_t{block} + 2 * r));
    std::vector<uint8_t> rows(static_cast<size_t>(held) * width);
    const auto rowAt = [&](int y) { return rows.data() + static_cast<size_t>(y % held) * width; };
    // Reads the rows up to `last` (the picture's last at most) that are not read yet.
    const auto readTo = [&](int last, Outcome& why) {
        last = std::min(last, height - 1);
        while (reader.NextRow <= last) {
            why = ReadPictureRow(reader, rowAt(reader.NextRow));
            if (why) return false;
        }
        return true;
    };
    // Writes `count` decoded rows.
    const auto writeRows = [&](const uint8_t* grey, int count, Outcome& why) {
        for (int k = 0; k < count; ++k) {
            why = sink(grey + static_cast<size_t>(k) * width);
            if (why) return false;
        }
        return true;
    };

    std::vector<uint8_t> decoded[2];
    for (std::vector<uint8_t>& d : decoded) d.resize(static_cast<size_t>(block) * width);
    std::vector<const uint8_t*> window(static_cast<size_t>(block) + 2 * r);
    // The first block is the first row alone, decoded here; the crew starts once it is written.
    // Its threads may take for their stacks what address space a limit leaves, so everything
    // else claims its memory first: these rows, and the writer, which claims its own (zlib's)
    // with its first row.
    auto work = std::make_unique<SirdsDecodeRowsWork>(1, width);
    bool read = true, written = true;
    Outcome readError, writeError;
    // Read the block after the one decoded, write the one before; declared after all they use,
    // so that they are joined before any of it goes.
    BesideStep reading, writing;
    read = readTo(r, readError);
    for (int first = 0, n = 0, count = 1; first < height && read; first += count, ++n) {
        if (n == 1) {
            JoinBeside(writing);
            if (!written) break;
            work.reset();  // the first row's work goes before the crew's is claimed
            work = std::make_unique<SirdsDecodeRowsWork>(std::min(threads, height), width);
        }
        count = n == 0 ? 1 : std::min(block, height - first);
        const int next = first + count;
        if (next < height) {
            const int nextLast = next + std::min(block, height - next) - 1 + r;
            RunBeside(reading, threads > 1, [&, nextLast] { read = readTo(nextLast, readError); });
        }
        // The window of each row: r rows above to r below, the picture's first and last rows
        // standing for those beyond its edges.
        for (int i = 0; i < count + 2 * r; ++i) {
            window[static_cast<size_t>(i)] = rowAt(std::clamp(first - r + i, 0, height - 1));
        }
        uint8_t* grey = decoded[n % 2].data();
        DecodeSirdsRows(settings, window.data(), width, count, grey, *work);
        JoinBeside(writing);
        const bool ok = written;
        JoinBeside(reading);
        if (!ok || !read) break;
        RunBeside(writing, threads > 1,
                  [&, grey, count] { written = writeRows(grey, count, writeError); });
    }
    JoinBeside(writing);
    JoinBeside(reading);
    if (!read) return readError;
    // A picture is read to its end, so one damaged after its last row is refused too, and a
    // damaged picture is told before a failed write.
    if (Outcome damaged = FinishPictureRead(reader)) return damaged;
    if (!written) return writeError;
    return std::nullopt;
}
