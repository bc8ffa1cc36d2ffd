// What follows from a command's options.
#include "render/options.h"

#include <algorithm>
#include <cmath>

#include "render/render.h"

// Works out what a command uses from its parsed options, which it leaves unchanged. Where an
// option was not given, a default or a value derived from other options takes its place.
uint32_t SeedOf(const RenderOptions& options) {
    return options.Seed ? *options.Seed : TimeOfDaySeed();
}

// WidthInches must be set, as it is read unchecked here: 8.5 inches at 300 dpi give 2550 pixels.
long InchesWidth(const EngineOptions& options) {
    return std::lround(*options.WidthInches * options.Settings.Dpi);
}

int SirdsOutputWidth(const EngineOptions& options, int sourceWidth) {
    // Inches win when both widths are set.
    if (options.WidthInches) return static_cast<int>(InchesWidth(options));
    return options.Width.value_or(sourceWidth);
}

ModelScene ModelSceneOf(const RenderOptions& options) {
    ModelScene scene;
    scene.View = options.Model.View;
    const bool widthGiven = options.Engine.Width || options.Engine.WidthInches;
    scene.Width = SirdsOutputWidth(options.Engine, DefaultModelWidth);
    // A width of 1000 gives a height of 750; the floor of 1 keeps a tiny width from rounding to no
    // rows.
    scene.Height = options.Model.Height.value_or(
        widthGiven ? std::max(1, static_cast<int>(std::lround(scene.Width * 0.75)))
                   : DefaultModelHeight);
    return scene;
}

SirdsDecodeSettings DecodeSettingsOf(const EngineOptions& options) {
    SirdsDecodeSettings decode = SirdsDecodeSettingsFor(options.Settings);
    if (options.MinSeparation) decode.MinSeparation = *options.MinSeparation;
    if (options.MaxSeparation) decode.MaxSeparation = *options.MaxSeparation;
    return decode;
}

bool EndsWithGif(const std::string& name) {
    // Without this, size() - 4 would wrap round for a shorter name.
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".gif";
}

bool IsAnimationOutput(const std::vector<std::string>& inputs, const std::string& output) {
    return inputs.size() > 1 || EndsWithGif(output);
}
