// The default font: 8 x 8 pixels a character of code page 437, eight rows a character, the
// leftmost pixel in bit 7. The build makes the table from SDL2_gfx's font.
#pragma once

#include <cstdint>

extern const uint8_t BitmapFont[256 * 8];
