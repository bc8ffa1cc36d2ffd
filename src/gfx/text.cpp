// Text of the graphics layer: the 8x8 bitmap font and the two stroked fonts, their measures,
// justification and the upward-reading vertical direction.
#include <cmath>

#include "gfx/bitmap_font.h"
#include "gfx/graph.h"
#include "gfx/graph_state.h"
#include "gfx/stroked_font.h"

// Scale m/d of the stroked fonts for the sizes 1..10.
struct SizeRatio {
    int M, D;
};
constexpr SizeRatio StrokedRatios[10] = {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                         {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

static const StrokedFont* CurrentStrokedFont() {
    if (Graph.Font == TriplexFont) return &TriplexFontData;
    if (Graph.Font == SmallFont) return &SmallFontData;
    return nullptr;
}

static SizeRatio CurrentRatio() {
    return StrokedRatios[Graph.CharSize - 1];
}

static int GlyphIndex(const StrokedFont& font, unsigned char c) {
    const int index = static_cast<int>(c) - font.FirstChar;
    return index >= 0 && index < font.GlyphCount ? index : -1;
}

void SetTextStyle(int16_t font, int16_t direction, int16_t size) {
    if (font == TriplexFont && !Graph.TriplexRegistered) font = -1;
    if (font == SmallFont && !Graph.SmallRegistered) font = -1;
    if (font != DefaultFont && font != TriplexFont && font != SmallFont) {
        // An unknown or unregistered font falls back to the bitmap font.
        Graph.Result = grInvalidFont;
        font = DefaultFont;
    }
    Graph.Font = font;
    Graph.Direction = direction == VertDir ? VertDir : HorizDir;
    Graph.CharSize = static_cast<int16_t>(size < 1 ? 1 : size > 10 ? 10 : size);
}

void SetTextJustify(int16_t horiz, int16_t vert) {
    if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
        Graph.Result = grError;
        return;
    }
    Graph.HorizJustify = horiz;
    Graph.VertJustify = vert;
}

static int StrokedAdvanceSum(const StrokedFont& font, const std::string& text) {
    int sum = 0;
    for (unsigned char c : text) {
        const int index = GlyphIndex(font, c);
        if (index >= 0) sum += font.Advances[index];
    }
    return sum;
}

uint16_t TextWidth(const std::string& text) {
    const StrokedFont* font = CurrentStrokedFont();
    if (font == nullptr) return static_cast<uint16_t>(8 * Graph.CharSize * text.size());
    const SizeRatio r = CurrentRatio();
    return static_cast<uint16_t>(StrokedAdvanceSum(*font, text) * r.M / r.D);
}

uint16_t TextHeight(const std::string& /*text*/) {
    const StrokedFont* font = CurrentStrokedFont();
    if (font == nullptr) return static_cast<uint16_t>(8 * Graph.CharSize);
    const SizeRatio r = CurrentRatio();
    return static_cast<uint16_t>((font->CapHeight + font->Descender) * r.M / r.D);
}

// Text-box coordinates (u along the reading direction from the start, v down from the box's top)
// turned into the screen. The box spans u 0..SpanU and v 0..SpanV; the justification places it
// against (x, y) in screen terms. In VertDir the text reads upwards with the glyph tops to the
// left, so the box is SpanV wide and SpanU tall.
struct TextPlacement {
    int OriginX, OriginY;
    bool Vertical;
};

static TextPlacement PlaceText(int x, int y, int spanU, int spanV) {
    TextPlacement place{x, y, Graph.Direction == VertDir};
    const int width = place.Vertical ? spanV : spanU;
    const int height = place.Vertical ? spanU : spanV;
    int left = x;
    if (Graph.HorizJustify == CenterText) left = x - width / 2;
    if (Graph.HorizJustify == RightText) left = x - width;
    int topRow = y;
    if (Graph.VertJustify == CenterText) topRow = y - height / 2;
    if (Graph.VertJustify == BottomText) topRow = y - height;
    place.OriginX = left;
    // Horizontal text starts at the box's top-left; vertical text starts at its bottom-left.
    place.OriginY = place.Vertical ? topRow + height : topRow;
    return place;
}

static void ToScreen(const TextPlacement& place, int u, int v, int& sx, int& sy) {
    if (place.Vertical) {
        sx = place.OriginX + v;
        sy = place.OriginY - u;
    } else {
        sx = place.OriginX + u;
        sy = place.OriginY + v;
    }
}

static void OutBitmapText(int x, int y, const std::string& text) {
    const int size = Graph.CharSize;
    const int cell = 8 * size;
    const int count = static_cast<int>(text.size());
    const TextPlacement place = PlaceText(x, y, cell * count - 1, cell - 1);
    uint8_t* pixels = ActivePixels();
    const ClipArea area = DrawingArea();
    const uint8_t color = static_cast<uint8_t>(Graph.Color & 15);
    for (int i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        const uint8_t* glyph = &BitmapFont[c * 8];
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                if ((glyph[row] & (0x80 >> col)) == 0) continue;
                for (int dv = 0; dv < size; ++dv) {
                    for (int du = 0; du < size; ++du) {
                        int sx = 0, sy = 0;
                        ToScreen(place, i * cell + col * size + du, row * size + dv, sx, sy);
                        PlotInArea(pixels, area, sx, sy, color);
                    }
                }
            }
        }
    }
}

// A stroke coordinate in font sixteenths scaled to whole pixels, rounded to the nearest.
static int ScaleStroke(int value, const SizeRatio& r) {
    return static_cast<int>(std::lround(static_cast<double>(value) * r.M / (r.D * StrokeUnit)));
}

static void OutStrokedText(const StrokedFont& font, int x, int y, const std::string& text) {
    const SizeRatio r = CurrentRatio();
    const int spanU = StrokedAdvanceSum(font, text) * r.M / r.D;
    const int spanV = (font.CapHeight + font.Descender) * r.M / r.D;
    const TextPlacement place = PlaceText(x, y, spanU, spanV);
    uint8_t* pixels = ActivePixels();
    const ClipArea area = DrawingArea();
    const uint8_t color = static_cast<uint8_t>(Graph.Color & 15);
    int advanced = 0;  // font units before the current glyph
    for (unsigned char c : text) {
        const int index = GlyphIndex(font, c);
        if (index < 0) continue;
        // Each glyph starts where the scaled sum of the advances before it ends, so the glyphs
        // fill exactly TextWidth.
        const int penU = advanced * r.M / r.D;
        // The strokes are laid down in text-box coordinates and each pixel is then turned onto
        // the screen, so vertical text is exactly the horizontal text turned.
        int lastU = 0, lastV = 0;
        for (int k = font.GlyphStart[index]; k < font.GlyphStart[index + 1]; ++k) {
            const StrokePoint& p = font.Points[k];
            const int u = penU + ScaleStroke(p.X, r), v = ScaleStroke(p.Y, r);
            bool reversed = false;
            LineWalk walk = p.PenDown ? StartWalk(lastU, lastV, u, v, reversed)
                                      : StartWalk(u, v, u, v, reversed);
            for (int step = 0; step < walk.Steps; ++step) {
                int sx = 0, sy = 0;
                ToScreen(place, walk.X, walk.Y, sx, sy);
                PlotInArea(pixels, area, sx, sy, color);
                StepWalk(walk);
            }
            lastU = u;
            lastV = v;
        }
        advanced += font.Advances[index];
    }
}

void OutTextXY(int16_t x, int16_t y, const std::string& text) {
    const int sx = Graph.ViewX1 + x, sy = Graph.ViewY1 + y;
    const StrokedFont* font = CurrentStrokedFont();
    if (font == nullptr)
        OutBitmapText(sx, sy, text);
    else
        OutStrokedText(*font, sx, sy, text);
    MarkActiveChanged();
}
