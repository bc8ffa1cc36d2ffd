// Netpbm pictures: a header of text, then each row's bytes as the format packs them.
#include "render/sinks/netpbm_writer.h"

#include <algorithm>

// The picture's header: the magic number, its size and maxval, or PAM's lines.
static std::string NetpbmHeader(PictureFormat format, NetpbmKind kind, int width, int height) {
    const std::string size = std::to_string(width) + " " + std::to_string(height) + "\n";
    switch (format) {
        case PictureFormat::Pbm:
            // PBM has no maxval line, as its samples are single bits.
            return "P4\n" + size;
        case PictureFormat::Pgm:
            return "P5\n" + size + "255\n";
        case PictureFormat::Ppm:
            return "P6\n" + size + "255\n";
        default:
            break;
    }
    // PAM has one magic number for all kinds of picture, so depth, maxval and tuple type must be
    // spelled out from the kind. Bits get maxval 1, matching the 0 and 1 samples WriteNetpbmRow
    // stores for them.
    const char* type = kind == NetpbmKind::Bits   ? "BLACKANDWHITE"
                       : kind == NetpbmKind::Grey ? "GRAYSCALE"
                                                  : "RGB";
    return "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
           "\nDEPTH " + (kind == NetpbmKind::Rgb ? "3" : "1") + "\nMAXVAL " +
           (kind == NetpbmKind::Bits ? "1" : "255") + "\nTUPLTYPE " + type + "\nENDHDR\n";
}

// The bytes of a row of the file.
static size_t FileRowBytes(PictureFormat format, NetpbmKind kind, int width) {
    // This sizes Row, which WriteNetpbmRow fills completely, so the two must agree. A bits picture
    // 10 wide takes 2 bytes as PBM, 10 as PGM and 30 as PPM.
    const size_t w = static_cast<size_t>(width);
    if (format == PictureFormat::Pbm) return (w + 7) / 8;
    if (format == PictureFormat::Ppm || kind == NetpbmKind::Rgb) return 3 * w;
    return w;
}

// Rows are handed to the output in blocks of about this many bytes.
constexpr size_t PendingBlock = 64 * 1024;

// Writes out the gathered rows. A failure closes the writer and drops its output, so later rows
// and the finish are refused as not open.
static Outcome FlushPending(NetpbmRowWriter& writer) {
    std::string reason;
    if (!WriteOutputBytes(writer.Out, writer.Pending.data(), writer.Pending.size(), reason)) {
        writer.Open = false;
        writer.Out = OutputFile();
        return WriteFailure(writer.Name, reason);
    }
    writer.Pending.clear();
    return std::nullopt;
}

Outcome BeginNetpbmRows(NetpbmRowWriter& writer, const std::string& name, PictureFormat format,
                        NetpbmKind kind, int width, int height) {
    // Reset before the checks, so whatever the writer held before is let go even when this call
    // fails.
    writer.Open = false;
    writer.Out = OutputFile();
    if (width <= 0 || height <= 0) return WriteFailure(name, "no picture to write");
    std::string reason;
    if (!BeginOutputFile(name, FileKinds::StreamsToo, writer.Out, reason)) {
        return WriteFailure(name, reason);
    }
    writer.Name = name;
    writer.Format = format;
    writer.Kind = kind;
    writer.Width = width;
    writer.Row.assign(FileRowBytes(format, kind, width), 0);
    writer.Pending.clear();
    // A row is only added while Pending is below PendingBlock, so it never outgrows this reserve
    // and adding rows does not reallocate.
    writer.Pending.reserve(PendingBlock + writer.Row.size());
    const std::string header = NetpbmHeader(format, kind, width, height);
    if (!WriteOutputBytes(writer.Out, header.data(), header.size(), reason)) {
        writer.Out = OutputFile();
        return WriteFailure(name, reason);
    }
    // Set only once the header is written, so a failed start leaves a writer that takes no rows.
    writer.Open = true;
    return std::nullopt;
}

// Converts one row of the writer's kind into the file's layout in Row, then appends it to Pending.
// The output is touched only when a block has filled.
Outcome WriteNetpbmRow(NetpbmRowWriter& writer, const uint8_t* row) {
    if (!writer.Open) return WriteFailure(writer.Name, "not open");
    const int width = writer.Width;
    uint8_t* out = writer.Row.data();
    if (writer.Format == PictureFormat::Pbm) {
        // Eight pixels a byte, leftmost in the highest bit, 1 black; the last byte padded with 0.
        // Whole bytes first, each made at once from its eight pixels.
        const int whole = width / 8;
        for (int b = 0; b < whole; ++b) {
            const uint8_t* p = row + 8 * b;
            unsigned bits = 0;
            // Zero pixels set the bit, since 1 is black in PBM: 0 255 0 0 255 255 255 0 becomes
            // 10110001.
            for (int i = 0; i < 8; ++i) bits |= static_cast<unsigned>(p[i] == 0) << (7 - i);
            out[b] = static_cast<uint8_t>(bits);
        }
        // Skipped when the width is a multiple of 8, where Row has no further byte. At width 10,
        // pixels 8 and 9 land in the top two bits of the second byte.
        if (whole < static_cast<int>(writer.Row.size())) {
            unsigned bits = 0;
            for (int x = whole * 8; x < width; ++x) {
                bits |= static_cast<unsigned>(row[x] == 0) << (7 - (x & 7));
            }
            out[whole] = static_cast<uint8_t>(bits);
        }
    } else if (writer.Kind == NetpbmKind::Bits && writer.Format == PictureFormat::Pam) {
        // Here 1 is white, the reverse of PBM.
        for (int x = 0; x < width; ++x) out[x] = row[x] != 0 ? 1 : 0;
    } else if (writer.Kind == NetpbmKind::Bits) {
        // These headers declare maxval 255, so white must be 255 and not 1; PPM needs it three
        // times, once per channel.
        const int spread = writer.Format == PictureFormat::Ppm ? 3 : 1;
        for (int x = 0; x < width; ++x) {
            std::fill_n(out + spread * x, spread, row[x] != 0 ? 255 : 0);
        }
    } else if (writer.Kind == NetpbmKind::Grey && writer.Format == PictureFormat::Ppm) {
        for (int x = 0; x < width; ++x) std::fill_n(out + 3 * x, 3, row[x]);
    } else {
        // The input already has the file's layout, so for an RGB picture row must hold three bytes
        // a pixel.
        std::copy(row, row + writer.Row.size(), out);
    }
    writer.Pending.insert(writer.Pending.end(), out, out + writer.Row.size());
    if (writer.Pending.size() < PendingBlock) return std::nullopt;
    return FlushPending(writer);
}

// The rows still pending must go out before the output is finished, or the end of the picture
// would be missing. The writer keeps no height, so the caller must have given as many rows as the
// header states.
Outcome FinishNetpbmRows(NetpbmRowWriter& writer) {
    if (!writer.Open) return WriteFailure(writer.Name, "not open");
    if (Outcome failed = FlushPending(writer)) return failed;
    // Cleared before the output is finished, so the writer is closed whether or not that succeeds.
    writer.Open = false;
    writer.Pending = {};
    std::string reason;
    if (!FinishOutputFile(writer.Out, reason)) return WriteFailure(writer.Name, reason);
    return std::nullopt;
}
