// sirds: the input's depth rows through the engine's block pipeline into a PNG of its dots or of a
// texture tile's colours.
#include "render/commands/sirds.h"

#include <string>

#include "render/failure.h"
#include "render/sinks/picture_writer.h"
#include "render/sources/depth_input.h"
#include "render/sources/texture_tile.h"

// The writer is declared here but opened inside begin, because the picture's size, colours and dpi
// come from the form handed to that callback. Both callbacks hold the writer by reference, so it
// has to outlive the streaming call.
Outcome WriteSirdsStereogram(const EngineOptions& options, uint32_t seed, DepthSource& source,
                             const SirdsTileMaker& makeTile, const std::string& output,
                             PictureFormat format, bool newFile) {
    PictureRowWriter writer;
    const auto begin = [&](const SirdsPictureForm& form) {
        PictureRows picture;
        picture.Width = form.Width;
        picture.Height = form.Height;
        picture.Rgb = form.Rgb;
        picture.Palette = form.Palette;
        // Random dots barely compress however hard zlib tries.
        if (form.Dots) picture.Deflate = PngDeflate::Quick;
        picture.Dpi = form.Dpi;
        picture.NewFile = newFile;
        return BeginPictureRows(writer, output, format, picture);
    };
    const auto sink = [&writer](const uint8_t* row) { return WritePictureRow(writer, row); };
    if (Outcome failed =
            StreamSirdsStereogram(options, seed, source, makeTile, output, begin, sink)) {
        return failed;
    }
    // Reached only when every step of the stream succeeded; a failure in begin or sink comes back
    // through the stream's own outcome.
    return FinishPictureRows(writer);
}

Outcome RunSirds(const RenderOptions& given) {
    DepthSource source;
    const ModelScene scene = ModelSceneOf(given);
    if (Outcome failed = BeginDepthSource(given.Files[0], source, &scene)) return failed;
    SirdsTileMaker makeTile;
    // Without a pattern the maker stays as default-constructed. With one, the tile is read when
    // the maker is called, since guideMarks is an argument of that call; the pattern is captured
    // by reference into given, which outlives it.
    if (given.Engine.Pattern.has_value()) {
        makeTile = [&pattern = *given.Engine.Pattern](bool guideMarks, TextureTile& tile) {
            return ReadTextureTile(pattern, guideMarks, tile);
        };
    }
    return WriteSirdsStereogram(given.Engine, SeedOf(given), source, makeTile, given.Files[1],
                                given.Format);
}
