// The sirds command's animated GIFs: every input read as sirds reads it, each rendered at the
// first one's size with the one palette of the animation, and streamed through the block pipeline
// into the GIF.
#include "render/commands/sirds_animation.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/pipeline/sirds_stream.h"
#include "render/sinks/gif_writer.h"
#include "render/sources/depth_input.h"
#include "render/sources/depth_source.h"
#include "render/sources/texture_tile.h"
#include "sirds/sirds.h"

// The largest frame written, in pixels (guide rows included).
constexpr int64_t MaxFramePixels = int64_t{1} << 30;

uint32_t AnimationFrameSeed(uint32_t seed, int frame, bool freshDots) {
    return freshDots ? seed + static_cast<uint32_t>(frame) : seed;
}

// ---- The animation's colours ----

// The one palette of every frame, and with a texture the tile's pixels as entries of it.
struct AnimationColors {
    std::vector<PngColor> Palette;
    TextureTile Tile;  // Index valid for every pixel when textured
    bool Textured = false;
};

static Outcome ReadAnimationColors(const EngineOptions& options, AnimationColors& colors) {
    colors.Textured = options.Pattern.has_value();
    if (!colors.Textured) {
        colors.Palette = EnginePalette(options.Settings.Colors);
        return std::nullopt;
    }
    TextureTile& tile = colors.Tile;
    if (Outcome failed = ReadTextureTile(*options.Pattern, options.Settings.GuideMarks, tile)) {
        return failed;
    }
    if (tile.Colors.empty()) ReduceTileColors(tile, options.Settings.GuideMarks);
    colors.Palette = tile.Colors;
    while (colors.Palette.size() < 2) colors.Palette.push_back({});
    return std::nullopt;
}

// Frame i's depth: the source begun (or kept from the check of the inputs) into source.
using FrameSource = std::function<Outcome(int frame, std::unique_ptr<DepthSource>& source)>;

// Writes frames frames of the size sirds makes of a first input of firstWidth x firstHeight
// pixels, each pixelTall as tall as wide, each frame's depth from begin.
static Outcome WriteAnimation(const RenderOptions& given, int frames, int firstWidth,
                              int firstHeight, double firstPixelTall, const FrameSource& begin) {
    const std::string& output = given.Files.back();
    EngineOptions options = given.Engine;
    const uint32_t seed = SeedOf(given);
    SirdsSettings& settings = options.Settings;
    const int width = SirdsOutputWidth(options, firstWidth);
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return OtherFailure(SirdsErrorText(error));
    const int rows = SirdsPictureRows(firstWidth, firstHeight, width, firstPixelTall);
    const int64_t height = int64_t{rows} + SirdsGuideRows(settings);
    if (width > MaxGifSide || height > MaxGifSide || height * width > MaxFramePixels) {
        return WriteFailure(output, "a frame would be " + std::to_string(width) + " x " +
                                        std::to_string(height) + " pixels; a GIF is at most " +
                                        std::to_string(MaxGifSide) + " a side, a frame at most " +
                                        std::to_string(MaxFramePixels) +
                                        " pixels; take a smaller --width");
    }
    AnimationColors colors;
    if (Outcome failed = ReadAnimationColors(options, colors)) return failed;
    const SirdsPaint paint = SirdsPaintOf(settings, colors.Textured ? &colors.Tile : nullptr);

    GifRowWriter writer;
    if (Outcome failed =
            BeginGifRows(writer, output, width, static_cast<int>(height), colors.Palette)) {
        return failed;
    }
    const int delay = options.DelayMs.value_or(DefaultFrameDelayMs) / 10;
    const SirdsRowSink sink = [&writer](const uint8_t* row) { return WriteGifRow(writer, row); };
    SirdsStream stream(width, rows, colors.Textured, options.Threads);
    for (int i = 0; i < frames; ++i) {
        settings.Seed = AnimationFrameSeed(seed, i, options.FreshDots);
        std::unique_ptr<DepthSource> source;
        if (Outcome failed = begin(i, source)) return failed;
        if (Outcome failed = BeginGifFrame(writer, delay)) return failed;
        if (Outcome failed = StreamSirdsPicture(stream, settings, *source, paint, sink)) {
            return failed;
        }
    }
    return FinishGifRows(writer);
}

double TurntableYaw(double yaw, int frame, int frames) {
    return yaw + 360.0 * frame / frames;
}

// The turntable: one model read once, frame k its depth at yaw --yaw + 360 k / N, one depth
// buffer at a time.
static Outcome RunTurntable(const RenderOptions& given) {
    const std::vector<std::string> inputs(given.Files.begin(), given.Files.end() - 1);
    if (inputs.size() != 1) return UsageFailure("--turntable turns one model: give one input");
    ModelMesh mesh;
    if (Outcome failed = ReadModelInput(inputs[0], mesh)) return failed;
    const ModelScene scene = ModelSceneOf(given);
    const int frames = given.Model.TurntableFrames;
    return WriteAnimation(given, frames, scene.Width, scene.Height, 1,
                          [&](int frame, std::unique_ptr<DepthSource>& source) -> Outcome {
                              ModelScene turned = scene;
                              turned.View.Yaw = TurntableYaw(scene.View.Yaw, frame, frames);
                              source = std::make_unique<DepthSource>();
                              if (Outcome failed = BeginModelDepthSource(mesh, turned, *source)) {
                                  return ReadFailure(inputs[0], failed->Reason);
                              }
                              return std::nullopt;
                          });
}

Outcome RunSirdsAnimation(const RenderOptions& given) {
    if (given.Model.TurntableFrames > 0) return RunTurntable(given);
    const std::vector<std::string> inputs(given.Files.begin(), given.Files.end() - 1);
    const ModelScene scene = ModelSceneOf(given);
    // Every input opened and its header read first, so a missing or unreadable one costs nothing
    // written; each frame's rows are then read as it is rendered. A file is closed again after
    // the check and opened anew for its frame, so that any number of frames holds one file open
    // at a time; standard input or a pipe cannot be read twice and stays open until its frame.
    // A model is rendered for its frame and not kept after its check.
    std::vector<std::unique_ptr<DepthSource>> sources;
    int firstWidth = 0, firstHeight = 0;
    double firstPixelTall = 1;
    for (const std::string& input : inputs) {
        auto source = std::make_unique<DepthSource>();
        if (Outcome failed = BeginDepthSource(input, *source, &scene)) return failed;
        if (sources.empty()) {
            firstWidth = source->Width;
            firstHeight = source->Height;
            firstPixelTall = source->PixelTall;
        }
        struct stat st {};
        const bool reopened = input != "-" && stat(input.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (reopened) source.reset();
        sources.push_back(std::move(source));
    }
    return WriteAnimation(given, static_cast<int>(inputs.size()), firstWidth, firstHeight,
                          firstPixelTall,
                          [&](int frame, std::unique_ptr<DepthSource>& source) -> Outcome {
                              const size_t i = static_cast<size_t>(frame);
                              source = std::move(sources[i]);
                              if (source) return std::nullopt;
                              source = std::make_unique<DepthSource>();
                              return BeginDepthSource(inputs[i], *source, &scene);
                          });
}
