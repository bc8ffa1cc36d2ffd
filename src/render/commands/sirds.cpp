// sirds: the input's depth rows through the engine's block pipeline into a PNG of its dots or of a
// texture tile's colours.
#include "render/commands/sirds.h"

#include <string>

#include "render/failure.h"
#include "render/pipeline/sirds_stream.h"
#include "render/sinks/picture_writer.h"
#include "render/sources/depth_source.h"
#include "render/sources/texture_tile.h"
#include "sirds/sirds.h"

Outcome RunSirds(const RenderOptions& given) {
    const std::string& input = given.Files[0];
    const std::string& output = given.Files[1];
    EngineOptions options = given.Engine;
    SirdsSettings& settings = options.Settings;
    settings.Seed = SeedOf(given);
    DepthSource source;
    const ModelScene scene = ModelSceneOf(given);
    if (Outcome failed = BeginDepthSource(input, source, &scene)) return failed;

    const int width = SirdsOutputWidth(options, source.Width);
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return OtherFailure(SirdsErrorText(error));
    const int64_t rows64 = static_cast<int64_t>(
        SirdsPictureRows(source.Width, source.Height, width, source.PixelTall));
    const int guideRows = SirdsGuideRows(settings);
    if (rows64 + guideRows > MaxSirdsRows) {
        return WriteFailure(output, "the stereogram would be " + std::to_string(width) + " x " +
                                        std::to_string(rows64 + guideRows) + " pixels, more than " +
                                        std::to_string(MaxSirdsRows) +
                                        " rows; take a smaller --width");
    }
    const int rows = static_cast<int>(rows64);

    TextureTile tile;
    const bool textured = options.Pattern.has_value();
    if (textured) {
        if (Outcome failed = ReadTextureTile(*options.Pattern, settings.GuideMarks, tile)) {
            return failed;
        }
    }
    const SirdsPaint paint = SirdsPaintOf(settings, textured ? &tile : nullptr);

    PictureRows picture;
    picture.Width = width;
    picture.Height = guideRows + rows;
    picture.Rgb = paint.Rgb;
    if (!paint.Rgb) picture.Palette = textured ? tile.Colors : EnginePalette(settings.Colors);
    if (!textured) picture.Deflate = PngDeflate::Quick;
    picture.Dpi = settings.Dpi;
    PictureRowWriter writer;
    if (Outcome begun = BeginPictureRows(writer, output, given.Format, picture)) return begun;
    SirdsStream stream(width, rows, textured, options.Threads);
    if (Outcome failed = StreamSirdsPicture(
            stream, settings, source, paint,
            [&writer](const uint8_t* row) { return WritePictureRow(writer, row); })) {
        return failed;
    }
    return FinishPictureRows(writer);
}
