// quorvantis-render's two commands of the stereogram engine (sirds/sirds.h): sirds, a stereogram
// of a drawing file or a depth picture, and decode, the depth of a stereogram recovered. Their
// options, and their runs from the input's bytes to the output's rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sirds/sirds.h"

// Which of the engine's commands a command of the companion is, if any.
enum class EngineCommand { None, Sirds, Decode, Text };

// The text command's cap height in pixels: by default, and the range --size takes.
constexpr int DefaultTextSize = 120, MinTextSize = 8, MaxTextSize = 2000;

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

enum class EngineOptionKind { NotOurs, Flag, Value };

// Whether name (an argument starting "--", without any "=value") is an option of the command, a
// flag or one taking a value.
EngineOptionKind EngineOptionKindOf(EngineCommand command, const std::string& name);
// A whole number in decimal from low to high, nothing else in text; false when it is not.
bool ParseWhole(const std::string& text, long low, long high, int& value);
// Takes one option of EngineOptionKindOf's (value "" for a flag); "" or the usage error.
std::string TakeEngineOption(const std::string& name, const std::string& value,
                             EngineOptions& options);
// Once all options are in: the checks of options together; "" or the usage error.
std::string CheckEngineOptions(EngineCommand command, const EngineOptions& options);

// The stereogram's width: --width, or --width-in at the dpi, or else the input's own.
int SirdsOutputWidth(const EngineOptions& options, int sourceWidth);

// The runs; each returns the exit status, with its message on standard error.
int RunSirdsCommand(const std::string& input, const std::string& output, EngineOptions options,
                    uint32_t seed);
int RunDecodeCommand(const std::string& input, const std::string& output,
                     const EngineOptions& options);
// text: a grey depth picture of text, white strokes of the triplex font on black.
int RunTextCommand(const std::string& text, const std::string& output,
                   const EngineOptions& options);

// Where the text command lays its text: a point (u, v) of the font, in font units from the start
// of the text's cap line (v down), lies at pixel coordinates (OriginX + u Scale, OriginY + v
// Scale), pixel (x, y) covering x..x + 1 and y..y + 1. Every stroke is drawn with a round brush of
// radius Brush pixels: a pixel is white when its middle lies within Brush of a stroke. The
// picture is the text's box (its advances, from the cap line to the lowest descender, and any
// stroke beyond them, with the brush) and a margin of Margin pixels all round.
struct TextDepthLayout {
    int Width = 0, Height = 0;
    double Scale = 0, OriginX = 0, OriginY = 0, Brush = 0;
    int Margin = 0;
};
TextDepthLayout LayOutTextDepth(const std::string& text, int size);

// The depth value z (0 the far plane .. 1 the near) the sirds command gives a colour of a drawing:
// 0 for the background, (16 - c) / 8 for colours 8..15 (colour 15 an eighth of the way, colour 8
// the near plane), as the program's rule spaces them, and 1 for colours 1..7.
float DrawingColorDepth(uint8_t color);

// The rows of the stereogram of a picture of width x height pixels, each pixel pixelTall times as
// tall as wide (480 / 350 for a drawing as the screen shows it, 1 for a PNG), made outWidth
// pixels wide with its shape kept: round(height * outWidth * pixelTall / width), at least 1.
int SirdsPictureRows(int width, int height, int outWidth, double pixelTall);
