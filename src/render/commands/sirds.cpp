// sirds: the input's depth rows through the engine's block pipeline into a PNG of its dots or of a
// texture tile's colours.
#include "render/commands/sirds.h"

#include <string>

#include "render/failure.h"
#include "render/pipeline/sirds_stream.h"
#include "render/sinks/png_writer.h"
#include "render/sources/depth_source.h"
#include "render/sources/texture_tile.h"
#include "sirds/sirds.h"

int RunSirds(const RenderOptions& given) {
    const std::string& input = given.Files[0];
    const std::string& output = given.Files[1];
    EngineOptions options = given.Engine;
    SirdsSettings& settings = options.Settings;
    settings.Seed = SeedOf(given);
    DepthSource source;
    const std::string problem = BeginDepthSource(input, source);
    if (!problem.empty()) return RenderFailure(problem);

    const int width = SirdsOutputWidth(options, source.Width);
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return RenderFailure(SirdsErrorText(error));
    const int64_t rows64 = static_cast<int64_t>(
        SirdsPictureRows(source.Width, source.Height, width, source.PixelTall));
    const int guideRows = SirdsGuideRows(settings);
    if (rows64 + guideRows > MaxSirdsRows) {
        return RenderFailure("cannot write " + output + ": the stereogram would be " +
                             std::to_string(width) + " x " + std::to_string(rows64 + guideRows) +
                             " pixels, more than " + std::to_string(MaxSirdsRows) +
                             " rows; take a smaller --width");
    }
    const int rows = static_cast<int>(rows64);

    TextureTile tile;
    const bool textured = options.Pattern.has_value();
    if (textured) {
        const std::string bad = ReadTextureTile(*options.Pattern, settings.GuideMarks, tile);
        if (!bad.empty()) return RenderFailure(bad);
    }
    const SirdsPaint paint = SirdsPaintOf(settings, textured ? &tile : nullptr);

    PngRowWriter writer;
    std::string reason;
    const bool begun = paint.Rgb
                           ? BeginPngRgbRows(writer, output, width, guideRows + rows, reason)
                           : BeginPngRows(writer, output, width, guideRows + rows,
                                          textured ? tile.Colors : EnginePalette(settings.Colors),
                                          reason, textured ? PngDeflate::Small : PngDeflate::Quick);
    if (!begun) return RenderFailure("cannot write " + output + ": " + reason);
    SirdsStream stream(width, rows, textured, options.Threads);
    const SirdsStreamResult result = StreamSirdsPicture(
        stream, settings, source, paint,
        [&writer](const uint8_t* row, std::string& why) { return WritePngRow(writer, row, why); },
        reason);
    if (result != SirdsStreamResult::Done) {
        return RenderFailure(result == SirdsStreamResult::WriteFailed
                                 ? "cannot write " + output + ": " + reason
                                 : reason);
    }
    if (!FinishPngRows(writer, reason))
        return RenderFailure("cannot write " + output + ": " + reason);
    return 0;
}
