// The stroked fonts as the build generates them from the Hershey outlines: per glyph an advance
// and a list of pen moves, in font units scaled so the cap line is y 0 and y grows downwards.
#pragma once

#include <cstdint>

// Stroke coordinates are stored in sixteenths of a font unit, so the small sizes and the large
// ones both keep the shape of the outline.
constexpr int16_t StrokeUnit = 16;

struct StrokePoint {
    int16_t X;     // from the glyph's left edge, in 1/StrokeUnit font units
    int16_t Y;     // from the cap line downwards, in 1/StrokeUnit font units
    bool PenDown;  // draw a line from the previous point; false starts a new stroke here
};

struct StrokedFont {
    int16_t Number;              // TriplexFont or SmallFont
    const char* Name;            // "TRIP" or "LITT"
    int16_t CapHeight;           // font units from the cap line to the baseline
    int16_t Descender;           // font units from the baseline to the lowest descender
    int16_t FirstChar;           // character code of glyph 0
    int16_t GlyphCount;          // glyphs FirstChar .. FirstChar + GlyphCount - 1
    const int16_t* Advances;     // GlyphCount advances in font units
    const uint16_t* GlyphStart;  // GlyphCount + 1 offsets into Points
    const StrokePoint* Points;
};
