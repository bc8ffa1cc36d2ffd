// stereo-map: the map's rows read as grey, the field swept and written a row at a time.
#include "render/commands/stereo_map.h"

#include <vector>

#include "platform/adapter.h"
#include "render/failure.h"
#include "render/faithful/faithful.h"
#include "render/render.h"
#include "render/sinks/picture_writer.h"
#include "render/sources/picture_reader.h"

Outcome RunStereoMap(const RenderOptions& options) {
    const std::string& input = options.Files[0];
    const std::string& output = options.Files[1];
    PictureRowReader reader;
    if (Outcome failed = BeginPictureRead(reader, input, PngRowForm::Grey8)) return failed;
    MapStereogramRows field;
    BeginMapStereogram(field, reader.Width, reader.Height, SeedOf(options));
    const int scale = options.Scale;
    const int width = field.Width * scale;
    const int rows = options.Aspect ? ScreenShapedRows(field.Height, scale) : field.Height * scale;
    const std::vector<PngColor> blackAndWhite = {
        {EgaPalette[0][0], EgaPalette[0][1], EgaPalette[0][2]},
        {EgaPalette[15][0], EgaPalette[15][1], EgaPalette[15][2]}};
    PictureRows picture;
    picture.Width = width;
    picture.Height = rows;
    picture.Palette = blackAndWhite;
    PictureRowWriter writer;
    if (Outcome failed = BeginPictureRows(writer, output, options.Format, picture)) return failed;
    uint8_t colorOf[256];
    for (int grey = 0; grey < 256; ++grey) colorOf[grey] = DepthColor(static_cast<uint8_t>(grey));
    std::vector<uint8_t> grey(static_cast<size_t>(reader.Width));
    std::vector<uint8_t> wide(static_cast<size_t>(width));
    int made = 0;  // rows of the field made, the last of them widened into wide
    Outcome readFailed, writeFailed;
    for (int y = 0; y < rows && !readFailed && !writeFailed; ++y) {
        const int source =
            options.Aspect ? SourceRowForPictureRow(y, rows, field.Height) : y / scale;
        while (made <= source && !readFailed) {
            // Field row `made` is swept by map row made + 1, the map's rows read in turn.
            const bool swept = made + 1 < reader.Height;
            while (swept && reader.NextRow <= made + 1 && !readFailed) {
                readFailed = ReadPictureRow(reader, grey.data());
            }
            if (readFailed) break;
            for (uint8_t& g : grey) g = colorOf[g];
            const uint8_t* row = NextMapStereogramRow(field, swept ? grey.data() : nullptr);
            ++made;
            if (scale == 1) {
                for (int x = 0; x < field.Width; ++x) wide[x] = row[x] != 0;
            } else {
                for (int x = 0, at = 0; x < field.Width; ++x) {
                    for (int k = 0; k < scale; ++k) wide[at++] = row[x] != 0;
                }
            }
        }
        if (!readFailed) writeFailed = WritePictureRow(writer, wide.data());
    }
    // The map is read to its end even after a failed write: a damaged map is told first.
    if (!readFailed) readFailed = FinishPictureRead(reader);
    if (readFailed) return readFailed;
    if (writeFailed) return writeFailed;
    return FinishPictureRows(writer);
}
