// The sirds command's animations: several depth pictures (or drawing files) into one animated GIF,
// a stereogram a frame, all of one size and one palette, played in a loop. With the same dots in
// every frame (the default) only the hidden shape moves; --fresh-dots gives each frame its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/sirds_commands.h"

// The time each frame is shown without --delay, and the range --delay takes, in milliseconds (a
// GIF keeps hundredths of a second, so --delay takes steps of 10).
constexpr int DefaultFrameDelayMs = 100, MinFrameDelayMs = 10, MaxFrameDelayMs = 655350;

// Takes --delay MS into options; "" or the usage error.
std::string TakeAnimationDelay(const std::string& value, EngineOptions& options);

// Whether sirds writes an animation: an output whose name ends in ".gif" (any case), or several
// inputs.
bool IsAnimationOutput(const std::vector<std::string>& inputs, const std::string& output);

// The usage checks of an animation's inputs, output and options ("" when they are fine): several
// inputs need a GIF (a name ending .gif, or "-"), --delay and --fresh-dots a GIF too, and
// --fresh-dots has no dots to change with --pattern.
std::string CheckAnimationOptions(const std::vector<std::string>& inputs, const std::string& output,
                                  const EngineOptions& options);

// The seed of frame `frame` (0 the first): the seed itself, or with fresh dots seed + frame
// (wrapping), so every frame is the picture sirds makes of its input with that seed.
uint32_t AnimationFrameSeed(uint32_t seed, int frame, bool freshDots);

// Writes the animation of the inputs, one frame each in order, through the careful writer. Every
// input is opened and its header read before anything is written; a frame's rows are read as it is
// rendered, and a failure then leaves nothing of the animation. The frames take the first one's
// size, as sirds makes it; a later input of another size is scaled to it (nearest neighbour, its
// own shape not kept). With --pattern, a tile of more than 256 colours (with the guide marks' black
// and white) is reduced to 256 by median cut, so the GIF's one palette holds it. Returns the exit
// status, its message on standard error.
int RunSirdsAnimation(const std::vector<std::string>& inputs, const std::string& output,
                      EngineOptions options, uint32_t seed);
