// What a command of the companion is given: its files and the values of its options, as the
// command line (render/cli/command_line.h) leaves them, and what follows from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/render.h"
#include "render/sources/model_source.h"
#include "sirds/sirds.h"

// Which of the engine's commands a command of the companion is, if any (Model: model and pair).
enum class EngineCommand { None, Sirds, Decode, Text, Model };

// The text command's cap height in pixels: by default, and the range --size takes.
constexpr int DefaultTextSize = 120, MinTextSize = 8, MaxTextSize = 2000;

// The most threads --threads takes (0 is one a processor).
constexpr int MaxRenderThreads = 1024;

// The time each frame of an animation is shown without --delay, and the range --delay takes, in
// milliseconds (a GIF keeps hundredths of a second, so --delay takes steps of 10).
constexpr int DefaultFrameDelayMs = 100, MinFrameDelayMs = 10, MaxFrameDelayMs = 655350;

// The options of the engine's commands: sirds, decode and text.
struct EngineOptions {
    SirdsSettings Settings = [] {
        SirdsSettings settings;
        settings.GuideMarks = true;  // on unless --no-guide
        return settings;
    }();
    std::optional<int> Width;           // --width PX
    std::optional<double> WidthInches;  // --width-in INCHES, at the dpi
    std::optional<int> MinSeparation, MaxSeparation;
    std::optional<std::string> Pattern;  // --pattern PIC.png: a texture tile for the dots
    bool ColorsGiven = false;            // --colors was given
    int TextSize = DefaultTextSize;      // text: --size PX, the cap height
    int Threads = 0;                     // 0: one a processor
    std::optional<int> DelayMs;          // --delay MS: an animation's time a frame
    bool FreshDots = false;              // --fresh-dots: new dots for every frame of an animation
};

// How the pair command lays out its two views: side by side for parallel viewing, swapped for
// crossed eyes, or one red and cyan anaglyph.
enum class PairLayout { SideBySide, Cross, Anaglyph };

// The most frames --turntable takes.
constexpr int MaxTurntableFrames = 3600;

// The options of the commands that see a 3D model (model, pair, and sirds of a model) and of the
// pair command.
struct ModelOptions {
    ModelView View;             // --yaw, --pitch, --roll, --perspective, --margin, --far-depth
    std::optional<int> Height;  // --height PX
    int TurntableFrames = 0;    // --turntable N: sirds to a GIF, the model turned round
    std::optional<std::string> Image;  // pair: --image PICTURE of the depth map's scene
    PairLayout Layout = PairLayout::SideBySide;
};

// Everything a command is given: its files in order (the output last) and its options.
struct RenderOptions {
    std::vector<std::string> Files;
    std::optional<uint32_t> Seed;
    int Scale = 1;
    bool Crop = false;
    bool Aspect = false;
    bool SquarePixels = false;
    PictureFormat Format = PictureFormat::FromName;  // --format: the output's, else by its name
    EngineOptions Engine;                            // sirds, decode and text
    ModelOptions Model;                              // model, pair, and sirds of a model
};

// The seed of the random dots: --seed, or the time of day.
uint32_t SeedOf(const RenderOptions& options);

// The print width --width-in asks for, in pixels at the dpi.
long InchesWidth(const EngineOptions& options);
// The stereogram's width: --width, or --width-in at the dpi, or else the input's own.
int SirdsOutputWidth(const EngineOptions& options, int sourceWidth);
// The picture a model is seen in: --width (or --width-in at the dpi) by --height, 1600 x 1200 by
// default, and without --height the width's 4:3.
ModelScene ModelSceneOf(const RenderOptions& options);
// The decoder's separations: the engine's for the geometry given, then --min-sep and --max-sep.
SirdsDecodeSettings DecodeSettingsOf(const EngineOptions& options);

// Whether a name ends in ".gif", any case.
bool EndsWithGif(const std::string& name);
// Whether sirds writes an animation: an output whose name ends in ".gif" (any case), or several
// inputs.
bool IsAnimationOutput(const std::vector<std::string>& inputs, const std::string& output);
