// quorvantis-render's two commands of the stereogram engine (sirds/sirds.h): sirds, a stereogram
// of a drawing file or a depth picture, and decode, the depth of a stereogram recovered. Their
// options, and their runs from the input's bytes to the output's rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sirds/sirds.h"

// Which of the engine's commands a command of the companion is, if any.
enum class EngineCommand { None, Sirds, Decode };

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
    int Threads = 0;                     // 0: one a processor
};

enum class EngineOptionKind { NotOurs, Flag, Value };

// Whether name (an argument starting "--", without any "=value") is an option of the command, a
// flag or one taking a value.
EngineOptionKind EngineOptionKindOf(EngineCommand command, const std::string& name);
// Takes one option of EngineOptionKindOf's (value "" for a flag); "" or the usage error.
std::string TakeEngineOption(const std::string& name, const std::string& value,
                             EngineOptions& options);
// Once all options are in: the checks of options together; "" or the usage error.
std::string CheckEngineOptions(EngineCommand command, const EngineOptions& options);

// The runs; each returns the exit status, with its message on standard error.
int RunSirdsCommand(const std::string& input, const std::string& output, EngineOptions options,
                    uint32_t seed);
int RunDecodeCommand(const std::string& input, const std::string& output,
                     const EngineOptions& options);

// The depth value z (0 the far plane .. 1 the near) the sirds command gives a colour of a drawing:
// 0 for the background, (16 - c) / 8 for colours 8..15 (colour 15 an eighth of the way, colour 8
// the near plane), as the program's rule spaces them, and 1 for colours 1..7.
float DrawingColorDepth(uint8_t color);

// The rows of the stereogram of a picture of width x height pixels, each pixel pixelTall times as
// tall as wide (480 / 350 for a drawing as the screen shows it, 1 for a PNG), made outWidth
// pixels wide with its shape kept: round(height * outWidth * pixelTall / width), at least 1.
int SirdsPictureRows(int width, int height, int outWidth, double pixelTall);
