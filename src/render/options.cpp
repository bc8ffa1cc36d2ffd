// What follows from a command's options.
#include "render/options.h"

#include <cmath>

#include "render/render.h"

uint32_t SeedOf(const RenderOptions& options) {
    return options.Seed ? *options.Seed : TimeOfDaySeed();
}

long InchesWidth(const EngineOptions& options) {
    return std::lround(*options.WidthInches * options.Settings.Dpi);
}

int SirdsOutputWidth(const EngineOptions& options, int sourceWidth) {
    if (options.WidthInches) return static_cast<int>(InchesWidth(options));
    return options.Width.value_or(sourceWidth);
}

SirdsDecodeSettings DecodeSettingsOf(const EngineOptions& options) {
    SirdsDecodeSettings decode = SirdsDecodeSettingsFor(options.Settings);
    if (options.MinSeparation) decode.MinSeparation = *options.MinSeparation;
    if (options.MaxSeparation) decode.MaxSeparation = *options.MaxSeparation;
    return decode;
}

bool EndsWithGif(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".gif";
}

bool IsAnimationOutput(const std::vector<std::string>& inputs, const std::string& output) {
    return inputs.size() > 1 || EndsWithGif(output);
}
