// Whole pictures through the page-picture writer and the picture row writer.
#include "render/sinks/pictures.h"

#include "disk/careful_file.h"
#include "platform/png.h"
#include "render/failure.h"
#include "render/render.h"
#include "render/sinks/picture_writer.h"

// Writes pictures held whole in memory, in a single call each. Colour indices go to the
// page-picture writer, directly at a whole-number scale or first reshaped for the screen; greys go
// row by row through the picture row writer, which allows other formats than PNG. Both turn a
// failure into an Outcome and return nothing on success.
Outcome WriteShapedPicture(const std::string& path, const uint8_t* pixels, int width, int height,
                           int scale, bool aspect) {
    std::string reason;
    if (!aspect) {
        if (!WriteIndexedPng(path, pixels, width, height, scale, FileKinds::StreamsToo, &reason)) {
            return WriteFailure(path, reason);
        }
        return std::nullopt;
    }
    const IndexedPicture shaped = ScreenShapedPicture(pixels, width, height, scale);
    // A width of 0 is how the reshaping says the picture would be too large; nothing has been
    // opened by then.
    if (shaped.Width == 0) {
        return WriteFailure(path, "with --aspect the picture would be " +
                                      std::to_string(static_cast<long>(width) * scale) + " x " +
                                      std::to_string(ScreenShapedRows(height, scale)) +
                                      " pixels, more than " + std::to_string(MaxShapedPixels) +
                                      "; take a smaller --scale");
    }
    // The scale is 1 because the reshaped pixels already include it; passing scale again would
    // enlarge them twice.
    if (!WriteIndexedPng(path, shaped.Pixels.data(), shaped.Width, shaped.Height, 1,
                         FileKinds::StreamsToo, &reason)) {
        return WriteFailure(path, reason);
    }
    return std::nullopt;
}

Outcome WriteGreyPicture(const std::string& output, PictureFormat format, double dpi,
                         const uint8_t* grey, int width, int height) {
    // Palette stays empty and Rgb false, which is what marks the rows as one grey byte a pixel.
    PictureRows rows;
    rows.Width = width;
    rows.Height = height;
    rows.Dpi = dpi;
    PictureRowWriter writer;
    if (Outcome failed = BeginPictureRows(writer, output, format, rows)) return failed;
    for (int y = 0; y < height; ++y) {
        // The offset is computed in size_t, as 50000 x 50000 would overflow a 32-bit int.
        // Returning early is enough to drop the output, since the writer abandons it when it goes.
        if (Outcome failed = WritePictureRow(writer, grey + static_cast<size_t>(y) * width)) {
            return failed;
        }
    }
    return FinishPictureRows(writer);
}
