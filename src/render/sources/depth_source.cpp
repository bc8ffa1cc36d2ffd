// Depth sources: a drawing file's canvas through the program's own Load, or a picture's grey rows.
#include "render/sources/depth_source.h"

#include <unistd.h>

#include <algorithm>

#include "files/drawing_file.h"
#include "render/faithful/faithful.h"
#include "render/sources/picture_input.h"
#include "sirds/sirds.h"

float DrawingColorDepth(uint8_t color) {
    color &= 15;
    if (color == 0) return 0;
    if (color < 8) return 1;
    return static_cast<float>(16 - color) / 8.0f;
}

Outcome BeginDepthSource(const std::string& name, DepthSource& source) {
    int fd = -1;
    uint8_t start[8];
    size_t got = 0;
    if (Outcome failed = OpenPictureInput(name, "a drawing file or a picture", fd, start, got)) {
        return failed;
    }
    if (HasPngSignature(start, got) || HasNetpbmMagic(start, got)) {
        if (Outcome failed =
                BeginPictureReadOn(source.Reader, fd, start, got, name, PngRowForm::Depth)) {
            return failed;
        }
        source.Picture = true;
        source.Width = source.Reader.Width;
        source.Height = source.Reader.Height;
        if (source.Reader.Form == PngRowForm::Grey8) {
            source.Grey8.resize(static_cast<size_t>(source.Width));
        } else {
            source.Grey16.resize(static_cast<size_t>(source.Width));
        }
        return std::nullopt;  // Row is made when it is first asked for
    }
    // As the drawing file's reader tells one: its size and its block's two header words.
    std::vector<uint8_t> bytes(DrawingFileSize);
    std::copy(start, start + got, bytes.begin());
    size_t rest = 0;
    const Outcome read =
        got < 8 ? std::nullopt : ReadStart(fd, name, bytes.data() + got, bytes.size() - got, rest);
    close(fd);  // "-" is a copy of standard input's descriptor
    if (read) return read;
    if (got + rest < DrawingFileSize || (bytes[0] | bytes[1] << 8) != DrawingWidthWord ||
        (bytes[2] | bytes[3] << 8) != DrawingHeightWord) {
        return ReadFailure(name, "neither a drawing file nor a PNG or netpbm picture");
    }
    if (!OpenRenderGraphics()) return OtherFailure("graphics mode refused");
    source.Width = CanvasColumns;
    source.Height = CanvasRows;
    source.PixelTall = static_cast<double>(ShapedScreenHeight) / ScreenHeight;
    source.Canvas = BlockToCanvas(ImageBlock(bytes.begin(), bytes.end()));
    source.Row.resize(static_cast<size_t>(source.Width));
    for (int c = 0; c < 256; ++c) source.ColorDepth[c] = DrawingColorDepth(static_cast<uint8_t>(c));
    return std::nullopt;
}

Outcome DepthSourcePictureRow(DepthSource& source, int y) {
    const bool eight = source.Reader.Form == PngRowForm::Grey8;
    while (source.Reader.NextRow <= y) {
        if (Outcome failed = eight ? ReadPictureRow(source.Reader, source.Grey8.data())
                                   : ReadPictureRow(source.Reader, source.Grey16.data())) {
            return failed;
        }
    }
    return std::nullopt;
}

Outcome DepthSourceRow(DepthSource& source, int y) {
    if (y == source.Held) return std::nullopt;
    if (!source.Picture) {
        const uint8_t* colors = source.Canvas.data() + static_cast<size_t>(y) * source.Width;
        for (int x = 0; x < source.Width; ++x) source.Row[x] = source.ColorDepth[colors[x]];
    } else {
        if (Outcome failed = DepthSourcePictureRow(source, y)) return failed;
        source.Row.resize(static_cast<size_t>(source.Width));
        if (source.Reader.Form == PngRowForm::Grey8) {
            SirdsDepthFrom8(source.Grey8.data(), source.Width, source.Row.data());
        } else {
            SirdsDepthFrom16(source.Grey16.data(), source.Width, source.Row.data());
        }
    }
    source.Held = y;
    return std::nullopt;
}
