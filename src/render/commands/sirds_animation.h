// The sirds command's animations: several depth pictures (or drawing files) into one animated GIF,
// a stereogram a frame, all of one size and one palette, played in a loop. With the same dots in
// every frame (the default) only the hidden shape moves; --fresh-dots gives each frame its own.
#pragma once

#include <cstdint>

#include "render/failure.h"
#include "render/options.h"

// The seed of frame `frame` (0 the first): the seed itself, or with fresh dots seed + frame
// (wrapping), so every frame is the picture sirds makes of its input with that seed.
uint32_t AnimationFrameSeed(uint32_t seed, int frame, bool freshDots);

// The yaw of frame `frame` of a turntable of `frames` frames: yaw + 360 frame / frames degrees.
double TurntableYaw(double yaw, int frame, int frames);

// Writes the animation of the inputs (every file but the last, the output), one frame each in
// order, through the careful writer. Every input is opened and its header read before anything is
// written; a frame's rows are read as it is rendered, and a failure then leaves nothing of the
// animation. The frames take the first one's size, as sirds makes it; a later input of another size
// is scaled to it (nearest neighbour, its own shape not kept). With --pattern, a tile of more than
// 256 colours (with the guide marks' black and white) is reduced to 256 by median cut, so the GIF's
// one palette holds it. Nothing, or its failure.
// With --turntable N the one input is a 3D model, read once, and frame k is its depth at yaw
// TurntableYaw(--yaw, k, N), as sirds makes it of the model at that yaw.
Outcome RunSirdsAnimation(const RenderOptions& options);
