// Pictures to the writer of their format, a palette's entries turned into netpbm's values.
#include "render/sinks/picture_writer.h"

#include <cctype>

// Settles the format of an output, refuses a format that cannot hold the picture, and hands the
// rows on to the PNG or the netpbm writer. BeginPictureRows has to come first: it records in the
// PictureRowWriter which of the two is in use and whether rows need translating, and
// WritePictureRow and FinishPictureRows go by those flags alone. PNG rows pass through unchanged.
// The netpbm writer takes no palette, so indices are looked up in ValueOf on the way, unless they
// already serve as pixel values.
PictureFormat PictureFormatNamed(const std::string& name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "png") return PictureFormat::Png;
    if (lower == "pbm") return PictureFormat::Pbm;
    if (lower == "pgm") return PictureFormat::Pgm;
    if (lower == "ppm") return PictureFormat::Ppm;
    if (lower == "pam") return PictureFormat::Pam;
    return PictureFormat::FromName;
}

PictureFormat OutputFormatOf(const std::string& name, PictureFormat given) {
    // A format given outright wins over the name: Ppm with "out.pgm" writes a PPM.
    if (given != PictureFormat::FromName) return given;
    const size_t dot = name.rfind('.');
    // A dot with a slash after it belongs to a directory, so "out.d/picture" has no ending and
    // becomes a PNG, as "-" does.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) {
        return PictureFormat::Png;
    }
    const PictureFormat named = PictureFormatNamed(name.substr(dot + 1));
    // An unknown ending such as "jpg" falls back to PNG too, so FromName is never returned from
    // here.
    return named == PictureFormat::FromName || named == PictureFormat::Png ? PictureFormat::Png
                                                                           : named;
}

static const char* FormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Pbm:
            return "PBM";
        case PictureFormat::Pgm:
            return "PGM";
        case PictureFormat::Ppm:
            return "PPM";
        case PictureFormat::Pam:
            return "PAM";
        default:
            return "PNG";
    }
}

// What the picture holds as netpbm sees it: black and white only, grey, or colour.
static NetpbmKind KindOf(const PictureRows& rows) {
    if (rows.Rgb) return NetpbmKind::Rgb;
    if (rows.Palette.empty()) return NetpbmKind::Grey;
    // Every entry counts, whether or not a pixel uses it: black and white give Bits, a further
    // 128,128,128 makes it Grey, and a 255,0,0 makes it Rgb.
    bool bits = true, grey = true;
    for (const PngColor& c : rows.Palette) {
        const bool isGrey = c.R == c.G && c.G == c.B;
        grey = grey && isGrey;
        bits = bits && isGrey && (c.R == 0 || c.R == 255);
    }
    return bits ? NetpbmKind::Bits : grey ? NetpbmKind::Grey : NetpbmKind::Rgb;
}

Outcome BeginPictureRows(PictureRowWriter& writer, const std::string& name, PictureFormat given,
                         const PictureRows& rows) {
    const PictureFormat format = OutputFormatOf(name, given);
    writer.Netpbm = format != PictureFormat::Png;
    writer.Indexed = false;
    // Set before the picture is begun, because the PNG writer picks how to open its output by this
    // flag.
    writer.Png.NewFile = rows.NewFile;
    if (rows.NewFile && writer.Netpbm) {
        return WriteFailure(name, "only a PNG is written as a new file");
    }
    if (!writer.Netpbm) {
        return rows.Rgb ? BeginPngRgbRows(writer.Png, name, rows.Width, rows.Height, rows.Dpi)
                        : BeginPngRows(writer.Png, name, rows.Width, rows.Height, rows.Palette,
                                       rows.Deflate, rows.Dpi);
    }
    const NetpbmKind kind = KindOf(rows);
    // Judged by kind and not by pixels: greys without a palette are refused as PBM even if all are
    // 0 or 255. PPM and PAM take every kind.
    if ((format == PictureFormat::Pbm && kind != NetpbmKind::Bits) ||
        (format == PictureFormat::Pgm && kind == NetpbmKind::Rgb)) {
        const char* what = kind == NetpbmKind::Rgb ? "colour" : "grey";
        return UsageFailure(std::string("a ") + FormatName(format) + " cannot hold this picture, " +
                            "which is " + what + ": write " +
                            (kind == NetpbmKind::Rgb ? "a PPM, PAM or PNG" : "a PGM, PAM or PNG") +
                            " (--format or the output's name)");
    }
    // Black and white are written from whether each index is black alone; where the picture's
    // only black entry is index 0, as in the engine's palette, the indices go to the writer as
    // they are.
    bool blackIsZero = kind == NetpbmKind::Bits;
    // Palette black, white keeps this true; white, black fails at entry 0, since there index 0
    // would come out black, and so does a second black entry, whose index is not 0.
    for (size_t i = 0; blackIsZero && i < rows.Palette.size(); ++i) {
        blackIsZero = (rows.Palette[i].R == 0) == (i == 0);
    }
    // Greys without a palette are already pixel values and need no translation.
    writer.Indexed = !rows.Palette.empty() && !blackIsZero;
    writer.IndexedRgb = writer.Indexed && kind == NetpbmKind::Rgb;
    if (writer.Indexed) {
        // Each entry as the netpbm writer takes it: 0 for black, else its grey; or its RGB.
        writer.ValueOf.clear();
        for (const PngColor& c : rows.Palette) {
            if (writer.IndexedRgb) {
                writer.ValueOf.insert(writer.ValueOf.end(), {c.R, c.G, c.B});
            } else {
                writer.ValueOf.push_back(c.R);
            }
        }
        // Filled up to all 256 byte values, so an index beyond the palette reads a 0 (black) and
        // not past the end.
        writer.ValueOf.resize(writer.IndexedRgb ? 3 * 256 : 256, 0);
        // One buffer serves every row, so its size has to match the width and the bytes a pixel
        // chosen here.
        writer.Row.resize(static_cast<size_t>(rows.Width) * (writer.IndexedRgb ? 3 : 1));
    }
    return BeginNetpbmRows(writer.Pnm, name, format, kind, rows.Width, rows.Height);
}

Outcome WritePictureRow(PictureRowWriter& writer, const uint8_t* row) {
    if (!writer.Netpbm) return WritePngRow(writer.Png, row);
    if (!writer.Indexed) return WriteNetpbmRow(writer.Pnm, row);
    const size_t width = static_cast<size_t>(writer.Pnm.Width);
    uint8_t* out = writer.Row.data();
    if (writer.IndexedRgb) {
        for (size_t x = 0; x < width; ++x) {
            // Index 2 takes its red, green and blue from ValueOf[6], [7] and [8].
            const uint8_t* c = &writer.ValueOf[3 * size_t{row[x]}];
            out[3 * x] = c[0], out[3 * x + 1] = c[1], out[3 * x + 2] = c[2];
        }
    } else {
        for (size_t x = 0; x < width; ++x) out[x] = writer.ValueOf[row[x]];
    }
    return WriteNetpbmRow(writer.Pnm, out);
}

Outcome FinishPictureRows(PictureRowWriter& writer) {
    return writer.Netpbm ? FinishNetpbmRows(writer.Pnm) : FinishPngRows(writer.Png);
}
