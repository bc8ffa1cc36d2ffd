// text: the triplex font's strokes drawn with a round brush into a grey picture.
#include "render/commands/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gfx/graph.h"
#include "gfx/stroked_font.h"
#include "render/failure.h"
#include "render/sinks/pictures.h"
#include "sirds/sirds.h"

// The glyph of a character in the font, or -1 for one it lacks (which is left out, as OutTextXY
// leaves it out).
static int TextGlyph(const StrokedFont& font, unsigned char c) {
    const int index = static_cast<int>(c) - font.FirstChar;
    return index >= 0 && index < font.GlyphCount ? index : -1;
}

// Calls point(u, v, penDown) for every stroke point of the text in font units, glyph by glyph,
// each glyph starting where the layout places it.
template <typename Point>
static void ForEachTextPoint(const StrokedFont& font, const std::string& text,
                             const std::vector<double>& glyphU, const Point& point) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int index = TextGlyph(font, static_cast<unsigned char>(text[i]));
        if (index < 0) continue;
        for (int k = font.GlyphStart[index]; k < font.GlyphStart[index + 1]; ++k) {
            const StrokePoint& p = font.Points[k];
            point(glyphU[i] + static_cast<double>(p.X) / StrokeUnit,
                  static_cast<double>(p.Y) / StrokeUnit, p.PenDown);
        }
    }
}

// The leftmost and rightmost stroke points of a glyph, in font units from its start; false for one
// without strokes (a space).
static bool GlyphInk(const StrokedFont& font, int index, double& left, double& right) {
    const int first = font.GlyphStart[index], last = font.GlyphStart[index + 1];
    if (first == last) return false;
    left = 1e300;
    right = -1e300;
    for (int k = first; k < last; ++k) {
        const double u = static_cast<double>(font.Points[k].X) / StrokeUnit;
        left = std::min(left, u);
        right = std::max(right, u);
    }
    return true;
}

TextDepthLayout LayOutTextDepth(const std::string& text, int size) {
    const StrokedFont& font = TriplexFontData;
    TextDepthLayout layout;
    layout.Scale = static_cast<double>(size) / font.CapHeight;
    layout.Brush = std::max(1.0, std::round(size / 12.0));
    layout.Margin = static_cast<int>(std::lround(size / 2.0));
    // Two strokes drawn 4 Brush apart leave a gap of the brush's diameter between their edges.
    const double leastApart = 4 * layout.Brush / layout.Scale;
    layout.GlyphU.assign(text.size(), -1);
    double pen = 0, lastInk = -1e300;  // where the next glyph starts; the ink drawn's right edge
    for (size_t i = 0; i < text.size(); ++i) {
        const int index = TextGlyph(font, static_cast<unsigned char>(text[i]));
        if (index < 0) continue;
        double left = 0, right = 0;
        if (GlyphInk(font, index, left, right)) {
            pen = std::max(pen, lastInk + leastApart - left);
            lastInk = pen + right;
        }
        layout.GlyphU[i] = pen;
        pen += font.Advances[index];
    }
    // The box in font units, then in pixels with the brush about every stroke.
    double left = 0, right = pen, top = 0, bottom = font.CapHeight + font.Descender;
    ForEachTextPoint(font, text, layout.GlyphU, [&](double u, double v, bool) {
        left = std::min(left, u);
        right = std::max(right, u);
        top = std::min(top, v);
        bottom = std::max(bottom, v);
    });
    const double boxLeft = left * layout.Scale - layout.Brush;
    const double boxTop = top * layout.Scale - layout.Brush;
    const double boxWidth = (right - left) * layout.Scale + 2 * layout.Brush;
    const double boxHeight = (bottom - top) * layout.Scale + 2 * layout.Brush;
    layout.Width = static_cast<int>(std::ceil(boxWidth)) + 2 * layout.Margin;
    layout.Height = static_cast<int>(std::ceil(boxHeight)) + 2 * layout.Margin;
    layout.OriginX = layout.Margin - boxLeft;
    layout.OriginY = layout.Margin - boxTop;
    return layout;
}

std::string MissingTextCharacters(const std::string& text) {
    const StrokedFont& font = TriplexFontData;
    std::vector<std::string> missing;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        // A character of UTF-8: its lead byte and the continuation bytes after it.
        if (c >= 0xC0) {
            while (i + length < text.size() &&
                   (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
                ++length;
        }
        if (TextGlyph(font, c) < 0) {
            std::string shown = text.substr(i, length);
            if (c < 0x20 || c == 0x7F) {
                char code[8];
                std::snprintf(code, sizeof code, "\\x%02X", c);
                shown = code;
            }
            if (std::find(missing.begin(), missing.end(), shown) == missing.end())
                missing.push_back(shown);
        }
        i += length;
    }
    std::string named;
    for (const std::string& m : missing) named += (named.empty() ? "\"" : ", \"") + m + "\"";
    return named;
}

// The stroke from (ax, ay) to (bx, by), in pixel coordinates, drawn white with a round brush of
// the radius given: every pixel whose middle lies within it of the stroke.
static void BrushStroke(std::vector<uint8_t>& grey, int width, int height, double ax, double ay,
                        double bx, double by, double radius) {
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - radius)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max(ax, bx) + radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - radius)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max(ay, by) + radius)));
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double cx = x + 0.5 - ax, cy = y + 0.5 - ay;
            const double t =
                length2 > 0 ? std::clamp((cx * dx + cy * dy) / length2, 0.0, 1.0) : 0.0;
            const double ex = cx - t * dx, ey = cy - t * dy;
            if (ex * ex + ey * ey <= radius * radius) {
                grey[static_cast<size_t>(y) * width + x] = 255;
            }
        }
    }
}

// The largest text picture, in pixels.
constexpr int64_t MaxTextPixels = int64_t{1} << 28;

Outcome RunText(const RenderOptions& given) {
    const std::string& text = given.Files[0];
    const std::string& output = given.Files[1];
    const EngineOptions& options = given.Engine;
    const StrokedFont& font = TriplexFontData;
    bool drawable = false;
    for (unsigned char c : text) drawable = drawable || (TextGlyph(font, c) >= 0 && c != ' ');
    if (!drawable) {
        return OtherFailure("no text to draw: \"" + text +
                            "\" has no printable character of the font");
    }
    const std::string missing = MissingTextCharacters(text);
    if (!missing.empty()) {
        std::fprintf(stderr, "quorvantis-render: warning: the font has no %s; left out\n",
                     missing.c_str());
    }
    const TextDepthLayout layout = LayOutTextDepth(text, options.TextSize);
    if (layout.Width > MaxSirdsWidth ||
        static_cast<int64_t>(layout.Width) * layout.Height > MaxTextPixels) {
        return WriteFailure(output, "the picture would be " + std::to_string(layout.Width) + " x " +
                                        std::to_string(layout.Height) +
                                        " pixels, too large; take a smaller --size or less text");
    }
    std::vector<uint8_t> grey(static_cast<size_t>(layout.Width) * layout.Height, 0);
    double lastX = 0, lastY = 0;
    ForEachTextPoint(font, text, layout.GlyphU, [&](double u, double v, bool penDown) {
        const double x = layout.OriginX + u * layout.Scale, y = layout.OriginY + v * layout.Scale;
        if (!penDown) {
            lastX = x;
            lastY = y;
        }
        BrushStroke(grey, layout.Width, layout.Height, lastX, lastY, x, y, layout.Brush);
        lastX = x;
        lastY = y;
    });
    return WriteGreyPicture(output, given.Format, options.Settings.Dpi, grey.data(), layout.Width,
                            layout.Height);
}
