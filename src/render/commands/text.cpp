// text: the triplex font's strokes drawn with a round brush into a grey picture.
#include "render/commands/text.h"

#include <algorithm>
#include <cmath>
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
// each glyph starting at the sum of the advances before it.
template <typename Point>
static void ForEachTextPoint(const StrokedFont& font, const std::string& text, const Point& point) {
    int advanced = 0;
    for (unsigned char c : text) {
        const int index = TextGlyph(font, c);
        if (index < 0) continue;
        for (int k = font.GlyphStart[index]; k < font.GlyphStart[index + 1]; ++k) {
            const StrokePoint& p = font.Points[k];
            point(advanced + static_cast<double>(p.X) / StrokeUnit,
                  static_cast<double>(p.Y) / StrokeUnit, p.PenDown);
        }
        advanced += font.Advances[index];
    }
}

TextDepthLayout LayOutTextDepth(const std::string& text, int size) {
    const StrokedFont& font = TriplexFontData;
    TextDepthLayout layout;
    layout.Scale = static_cast<double>(size) / font.CapHeight;
    layout.Brush = std::max(1.0, std::round(size / 12.0));
    layout.Margin = static_cast<int>(std::lround(size / 2.0));
    int advances = 0;
    for (unsigned char c : text) {
        const int index = TextGlyph(font, c);
        if (index >= 0) advances += font.Advances[index];
    }
    // The box in font units, then in pixels with the brush about every stroke.
    double left = 0, right = advances, top = 0, bottom = font.CapHeight + font.Descender;
    ForEachTextPoint(font, text, [&](double u, double v, bool) {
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
    const TextDepthLayout layout = LayOutTextDepth(text, options.TextSize);
    if (layout.Width > MaxSirdsWidth ||
        static_cast<int64_t>(layout.Width) * layout.Height > MaxTextPixels) {
        return WriteFailure(output, "the picture would be " + std::to_string(layout.Width) + " x " +
                                        std::to_string(layout.Height) +
                                        " pixels, too large; take a smaller --size or less text");
    }
    std::vector<uint8_t> grey(static_cast<size_t>(layout.Width) * layout.Height, 0);
    double lastX = 0, lastY = 0;
    ForEachTextPoint(font, text, [&](double u, double v, bool penDown) {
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
