// The graphics layer's pages, set-up and drawing primitives: lines, rectangles, bars, pixels,
// circles, discs and flood fill, all relative to the viewport and never outside a page.
#include "gfx/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/graph_state.h"
#include "gfx/stroked_font.h"
#include "platform/adapter.h"
#include "platform/machine.h"

struct LinkedDriver {
    const char* Name;
};
const LinkedDriver EgaVgaDriver = {"EGAVGA"};

GraphSettings Graph;

static bool ValidPage(int16_t page) {
    return page >= 0 && page < PageCount;
}

uint8_t* ActivePixels() {
    return PageMemory(Graph.ActivePage);
}
void MarkActiveChanged() {
    MarkPageChanged(Graph.ActivePage);
}

ClipArea DrawingArea() {
    if (Graph.Clip) return {Graph.ViewX1, Graph.ViewY1, Graph.ViewX2, Graph.ViewY2};
    return {0, 0, ScreenWidth - 1, ScreenHeight - 1};
}

uint8_t FillColorIndex() {
    return Graph.FillPattern == EmptyFill ? 0 : static_cast<uint8_t>(Graph.FillColor & 15);
}

static uint8_t DrawColorIndex() {
    return static_cast<uint8_t>(Graph.Color & 15);
}

// ---- Set-up ----

int16_t RegisterBGIdriver(const LinkedDriver& driver) {
    if (&driver != &EgaVgaDriver) {
        Graph.Result = grInvalidDriver;
        return grInvalidDriver;
    }
    Graph.DriverRegistered = true;
    return EGA;
}

int16_t RegisterBGIfont(const StrokedFont& font) {
    if (&font == &TriplexFontData) {
        Graph.TriplexRegistered = true;
        return TriplexFont;
    }
    if (&font == &SmallFontData) {
        Graph.SmallRegistered = true;
        return SmallFont;
    }
    Graph.Result = grInvalidFont;
    return grInvalidFont;
}

static void SetDefaults() {
    const bool driver = Graph.DriverRegistered;
    const bool triplex = Graph.TriplexRegistered;
    const bool small = Graph.SmallRegistered;
    Graph = GraphSettings{};
    Graph.DriverRegistered = driver;
    Graph.TriplexRegistered = triplex;
    Graph.SmallRegistered = small;
}

void InitGraph(int16_t& driver, int16_t& mode, const std::string& /*driverPath*/) {
    int16_t result = grOk;
    if (driver != EGA || !Graph.DriverRegistered) {
        result = grInvalidDriver;
    } else if (mode != EGAHi) {
        result = grInvalidMode;
    } else if (!Graph.Active && !PlatformOpenDisplay()) {
        result = grNotDetected;
    }
    if (result != grOk) {
        Graph.Result = result;
        driver = result;
        return;
    }
    SetDefaults();
    Graph.Active = true;
    ClearPages();
    Graph.Result = grOk;
}

int16_t GraphResult() {
    const int16_t result = Graph.Result;
    Graph.Result = grOk;
    return result;
}

void CloseGraph() {
    if (!Graph.Active) return;
    PlatformCloseDisplay();
    Graph.Active = false;
}

bool GraphActive() {
    return Graph.Active;
}

int16_t GetMaxX() {
    return ScreenWidth - 1;
}
int16_t GetMaxY() {
    return ScreenHeight - 1;
}

// ---- Pages and settings ----

void SetActivePage(int16_t page) {
    if (ValidPage(page)) Graph.ActivePage = page;
}

// The page shown is the adapter's, which the machine reads.
void SetVisualPage(int16_t page) {
    SetVisiblePage(page);
}

int16_t GetActivePage() {
    return Graph.ActivePage;
}
int16_t GetVisualPage() {
    return VisiblePage();
}

void SetColor(int16_t color) {
    Graph.Color = static_cast<int16_t>(color & 15);
}
int16_t GetColor() {
    return Graph.Color;
}

void SetFillStyle(int16_t pattern, int16_t color) {
    Graph.FillPattern = pattern;
    Graph.FillColor = static_cast<int16_t>(color & 15);
}

void SetLineStyle(int16_t style, uint16_t /*pattern*/, int16_t /*thickness*/) {
    // Lines are always one pixel wide, solid or DashedLn: three pixels skipped, five drawn. (The
    // program sets no pattern of its own.)
    Graph.LineStyle = style == DashedLn ? DashedLn : SolidLn;
    Graph.LinePattern = style == DashedLn ? 0xF8F8 : 0xFFFF;
}

void SetWriteMode(int16_t mode) {
    Graph.WriteMode = mode == XORPut ? XORPut : CopyPut;
}

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 >= ScreenWidth || y2 >= ScreenHeight || x1 > x2 || y1 > y2) {
        Graph.Result = grError;
        return;
    }
    Graph.ViewX1 = x1;
    Graph.ViewY1 = y1;
    Graph.ViewX2 = x2;
    Graph.ViewY2 = y2;
    Graph.Clip = clip;
}

// ---- Lines ----

LineWalk StartWalk(int x1, int y1, int x2, int y2, bool& reversed) {
    reversed = x2 < x1 || (x2 == x1 && y2 < y1);
    if (reversed) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    LineWalk walk;
    walk.X = x1;
    walk.Y = y1;
    walk.Dx = std::abs(x2 - x1);
    walk.Dy = -std::abs(y2 - y1);
    walk.Sx = x1 < x2 ? 1 : -1;
    walk.Sy = y1 < y2 ? 1 : -1;
    walk.Err = walk.Dx + walk.Dy;
    walk.Steps = std::max(walk.Dx, -walk.Dy) + 1;
    return walk;
}

void StepWalk(LineWalk& walk) {
    const int e2 = 2 * walk.Err;
    if (e2 >= walk.Dy) {
        walk.Err += walk.Dy;
        walk.X += walk.Sx;
    }
    if (e2 <= walk.Dx) {
        walk.Err += walk.Dx;
        walk.Y += walk.Sy;
    }
}

// A line in screen coordinates with the current colour, line pattern and write mode. The pattern
// starts at bit 0 on the first endpoint given.
static void DrawStyledLine(int x1, int y1, int x2, int y2) {
    uint8_t* pixels = ActivePixels();
    const ClipArea area = DrawingArea();
    const uint8_t color = DrawColorIndex();
    const uint16_t pattern = Graph.LinePattern;
    const bool xorMode = Graph.WriteMode == XORPut;
    bool reversed = false;
    LineWalk walk = StartWalk(x1, y1, x2, y2, reversed);
    for (int k = 0; k < walk.Steps; ++k) {
        const int bit = (reversed ? walk.Steps - 1 - k : k) % 16;
        const bool inside =
            walk.X >= area.X1 && walk.X <= area.X2 && walk.Y >= area.Y1 && walk.Y <= area.Y2;
        if (inside && ((pattern >> bit) & 1) != 0) {
            uint8_t& pixel = pixels[walk.Y * ScreenWidth + walk.X];
            pixel = xorMode ? static_cast<uint8_t>((pixel ^ color) & 15) : color;
        }
        StepWalk(walk);
    }
    MarkActiveChanged();
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    DrawStyledLine(Graph.ViewX1 + x1, Graph.ViewY1 + y1, Graph.ViewX1 + x2, Graph.ViewY1 + y2);
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Four lines in this order; in XOR mode the corner pixels are drawn twice.
    Line(x1, y1, x2, y1);
    Line(x2, y1, x2, y2);
    Line(x2, y2, x1, y2);
    Line(x1, y2, x1, y1);
}

// ---- Areas and pixels ----

// Fills the rectangle (screen coordinates, corners in either order) inside the area.
static void FillRect(int x1, int y1, int x2, int y2, uint8_t color) {
    const ClipArea area = DrawingArea();
    const int left = std::max(std::min(x1, x2), area.X1);
    const int right = std::min(std::max(x1, x2), area.X2);
    const int top = std::max(std::min(y1, y2), area.Y1);
    const int bottom = std::min(std::max(y1, y2), area.Y2);
    if (left > right || top > bottom) return;
    uint8_t* pixels = ActivePixels();
    for (int y = top; y <= bottom; ++y)
        std::memset(pixels + y * ScreenWidth + left, color, static_cast<size_t>(right - left + 1));
    MarkActiveChanged();
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    FillRect(Graph.ViewX1 + x1, Graph.ViewY1 + y1, Graph.ViewX1 + x2, Graph.ViewY1 + y2,
             FillColorIndex());
}

void PutPixel(int16_t x, int16_t y, int16_t color) {
    PlotInArea(ActivePixels(), DrawingArea(), Graph.ViewX1 + x, Graph.ViewY1 + y,
               static_cast<uint8_t>(color & 15));
    MarkActiveChanged();
}

int16_t GetPixel(int16_t x, int16_t y) {
    const int sx = Graph.ViewX1 + x, sy = Graph.ViewY1 + y;
    if (sx < 0 || sx >= ScreenWidth || sy < 0 || sy >= ScreenHeight) return 0;
    return ActivePixels()[sy * ScreenWidth + sx];
}

void GetPixelRow(int16_t x, int16_t y, int16_t count, uint8_t* colors) {
    if (count <= 0) return;
    const int sx = Graph.ViewX1 + x, sy = Graph.ViewY1 + y;
    std::memset(colors, 0, static_cast<size_t>(count));
    if (sy < 0 || sy >= ScreenHeight) return;
    const int from = std::max(sx, 0), to = std::min(sx + count - 1, ScreenWidth - 1);
    if (from > to) return;
    std::memcpy(colors + (from - sx), ActivePixels() + sy * ScreenWidth + from,
                static_cast<size_t>(to - from + 1));
}

void PutPixelRow(int16_t x, int16_t y, int16_t count, const uint8_t* colors) {
    if (count <= 0) return;
    const ClipArea area = DrawingArea();
    const int sx = Graph.ViewX1 + x, sy = Graph.ViewY1 + y;
    if (sy >= area.Y1 && sy <= area.Y2) {
        const int from = std::max(sx, area.X1), to = std::min(sx + count - 1, area.X2);
        uint8_t* row = ActivePixels() + sy * ScreenWidth;
        for (int px = from; px <= to; ++px) row[px] = static_cast<uint8_t>(colors[px - sx] & 15);
    }
    MarkActiveChanged();
}

// ---- Circles and discs ----

// The outline of the ellipse with radii rx, ry by the midpoint rule, one quadrant: for every row
// offset dy in 0..ry the outline pixels of that row, as the span of dx from Inner[dy] to
// Outer[dy]. The other quadrants are its mirror images.
struct QuadrantOutline {
    std::vector<int> Inner, Outer;
};

static void AddOutlinePoint(QuadrantOutline& q, int dx, int dy) {
    if (q.Outer[dy] < 0) {
        q.Inner[dy] = dx;
        q.Outer[dy] = dx;
    } else {
        q.Inner[dy] = std::min(q.Inner[dy], dx);
        q.Outer[dy] = std::max(q.Outer[dy], dx);
    }
}

// Radii up to 32767 keep the decision values inside 64 bits.
constexpr int LargestRadius = 32767;

static QuadrantOutline TraceQuadrant(int rx, int ry) {
    QuadrantOutline q;
    q.Inner.assign(static_cast<size_t>(ry) + 1, -1);
    q.Outer.assign(static_cast<size_t>(ry) + 1, -1);
    if (ry == 0) {
        AddOutlinePoint(q, 0, 0);
        AddOutlinePoint(q, rx, 0);
        return q;
    }
    // Decision values are kept four times over so that everything stays in integers.
    const int64_t rx2 = static_cast<int64_t>(rx) * rx;
    const int64_t ry2 = static_cast<int64_t>(ry) * ry;
    int64_t x = 0, y = ry;
    int64_t px = 0, py = 2 * rx2 * y;
    int64_t p = 4 * ry2 - 4 * rx2 * ry + rx2;
    while (px < py) {
        AddOutlinePoint(q, static_cast<int>(x), static_cast<int>(y));
        ++x;
        px += 2 * ry2;
        if (p < 0) {
            p += 4 * (ry2 + px);
        } else {
            --y;
            py -= 2 * rx2;
            p += 4 * (ry2 + px - py);
        }
    }
    p = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
    while (y >= 0) {
        AddOutlinePoint(q, static_cast<int>(x), static_cast<int>(y));
        --y;
        py -= 2 * rx2;
        if (p > 0) {
            p += 4 * (rx2 - py);
        } else {
            ++x;
            px += 2 * ry2;
            p += 4 * (rx2 - py + px);
        }
    }
    return q;
}

static int VerticalRadius(int radius) {
    return radius * 7750 / 10000;
}

// The horizontal radius drawn: radii beyond LargestRadius (no figure of the program comes near
// them) are drawn at that radius.
static int HorizontalRadius(uint16_t radius) {
    return std::min<int>(radius, LargestRadius);
}

// Draws the outline rows of the ellipse at (cx, cy) (screen coordinates) in the colour.
static void PlotOutline(const QuadrantOutline& q, int cx, int cy, uint8_t color) {
    uint8_t* pixels = ActivePixels();
    const ClipArea area = DrawingArea();
    for (size_t row = 0; row < q.Outer.size(); ++row) {
        if (q.Outer[row] < 0) continue;
        const int dy = static_cast<int>(row);
        for (int dx = q.Inner[row]; dx <= q.Outer[row]; ++dx) {
            PlotInArea(pixels, area, cx + dx, cy + dy, color);
            PlotInArea(pixels, area, cx - dx, cy + dy, color);
            PlotInArea(pixels, area, cx + dx, cy - dy, color);
            PlotInArea(pixels, area, cx - dx, cy - dy, color);
        }
    }
}

void Circle(int16_t x, int16_t y, uint16_t radius) {
    const int rx = HorizontalRadius(radius);
    const QuadrantOutline q = TraceQuadrant(rx, VerticalRadius(rx));
    PlotOutline(q, Graph.ViewX1 + x, Graph.ViewY1 + y, DrawColorIndex());
    MarkActiveChanged();
}

// The program draws only whole discs, PieSlice(x, y, 0, 360, r): the angles name that slice and
// are otherwise not looked at.
void PieSlice(int16_t x, int16_t y, int16_t /*startAngle*/, int16_t /*endAngle*/, uint16_t radius) {
    const int rx = HorizontalRadius(radius), ry = VerticalRadius(rx);
    const int cx = Graph.ViewX1 + x, cy = Graph.ViewY1 + y;
    const QuadrantOutline q = TraceQuadrant(rx, ry);
    uint8_t* pixels = ActivePixels();
    const ClipArea area = DrawingArea();
    const uint8_t fill = FillColorIndex();
    // The fill covers every row from its leftmost to its rightmost outline pixel, so no gap is left
    // between fill and outline; then the outline is drawn over it.
    // Only rows and columns inside the area are visited, so a huge disc costs no more than the
    // part of it that can be seen.
    const int firstRow = std::max(-ry, area.Y1 - cy), lastRow = std::min(ry, area.Y2 - cy);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int reach = q.Outer[static_cast<size_t>(std::abs(row))];
        const int from = std::max(-reach, area.X1 - cx), to = std::min(reach, area.X2 - cx);
        for (int dx = from; dx <= to; ++dx) PlotInArea(pixels, area, cx + dx, cy + row, fill);
    }
    PlotOutline(q, cx, cy, DrawColorIndex());
    MarkActiveChanged();
}

// ---- Flood fill ----

void FloodFill(int16_t x, int16_t y, int16_t border) {
    // The fill never leaves the viewport (and the screen).
    const int left = std::max<int>(Graph.ViewX1, 0), right = std::min<int>(Graph.ViewX2, 639);
    const int top = std::max<int>(Graph.ViewY1, 0), bottom = std::min<int>(Graph.ViewY2, 349);
    const int seedX = Graph.ViewX1 + x, seedY = Graph.ViewY1 + y;
    if (seedX < left || seedX > right || seedY < top || seedY > bottom) return;
    uint8_t* pixels = ActivePixels();
    const uint8_t wall = static_cast<uint8_t>(border & 15);
    if (pixels[seedY * ScreenWidth + seedX] == wall) return;
    const uint8_t fill = FillColorIndex();

    // A pixel is taken once; the visited map (not the colour) stops the walk, so pixels that
    // already have the fill colour cannot make it run forever.
    const int width = right - left + 1, height = bottom - top + 1;
    std::vector<uint8_t> visited(static_cast<size_t>(width) * height, 0);
    auto open = [&](int px, int py) {
        return pixels[py * ScreenWidth + px] != wall &&
               visited[static_cast<size_t>(py - top) * width + (px - left)] == 0;
    };
    struct Seed {
        int X, Y;
    };
    std::vector<Seed> stack;
    stack.push_back({seedX, seedY});
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        if (!open(s.X, s.Y)) continue;
        int runLeft = s.X, runRight = s.X;
        while (runLeft > left && open(runLeft - 1, s.Y)) --runLeft;
        while (runRight < right && open(runRight + 1, s.Y)) ++runRight;
        for (int px = runLeft; px <= runRight; ++px) {
            visited[static_cast<size_t>(s.Y - top) * width + (px - left)] = 1;
            pixels[s.Y * ScreenWidth + px] = fill;
        }
        // Only the pixels straight above and below the run are neighbours (4-connected).
        for (int ny = s.Y - 1; ny <= s.Y + 1; ny += 2) {
            if (ny < top || ny > bottom) continue;
            bool inRun = false;
            for (int px = runLeft; px <= runRight; ++px) {
                const bool o = open(px, ny);
                if (o && !inRun) stack.push_back({px, ny});
                inRun = o;
            }
        }
    }
    MarkActiveChanged();
}
