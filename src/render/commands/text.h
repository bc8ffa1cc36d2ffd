// text: a grey depth picture of text for a hidden-text stereogram, white strokes of the program's
// triplex font on black.
#pragma once

#include <string>
#include <vector>

#include "render/failure.h"
#include "render/options.h"

// Where the text command lays its text: a point (u, v) of the font, in font units from the start
// of the text's cap line (v down), lies at pixel coordinates (OriginX + u Scale, OriginY + v
// Scale), pixel (x, y) covering x..x + 1 and y..y + 1. Every stroke is drawn with a round brush of
// radius Brush pixels: a pixel is white when its middle lies within Brush of a stroke. Each
// character of the font starts at GlyphU[i] (font units; -1 for a character the font lacks, which
// is left out): the advances of those before it, and more where the strokes of two letters would
// come nearer than the brush's diameter once drawn, so that a hidden word never reads as one
// block. The picture is the text's box (its letters, from the cap line to the lowest descender,
// and any stroke beyond them, with the brush) and a margin of Margin pixels all round.
struct TextDepthLayout {
    int Width = 0, Height = 0;
    double Scale = 0, OriginX = 0, OriginY = 0, Brush = 0;
    int Margin = 0;
    std::vector<double> GlyphU;
};
TextDepthLayout LayOutTextDepth(const std::string& text, int size);

// The characters of text the font lacks, each once, in the order they first come (a character of
// several bytes in UTF-8 as one), for the warning that they are left out; "" when there are none.
std::string MissingTextCharacters(const std::string& text);

// The picture of Files[0], the text itself, into Files[1]. Nothing, or its failure.
Outcome RunText(const RenderOptions& options);
