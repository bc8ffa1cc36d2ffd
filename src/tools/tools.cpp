// The tool dispatcher and the freehand and shape tools: erase, scribble, line, rectangle, filled
// rectangle, circle and filled circle.
#include "tools/tools.h"

#include <algorithm>
#include <cmath>

#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "state/state.h"
#include "tools/canvas.h"
#include "tools/copy_fill.h"
#include "tools/text_tool.h"
#include "widgets/buttons.h"
#include "widgets/frames.h"

// The eraser block spans 11 x 9 pixels from its top-left corner.
constexpr int16_t EraserWidth = 10;
constexpr int16_t EraserHeight = 8;

void RunTool() {
    switch (CurrentTool) {
        case TextTool:
            RunTextTool();
            break;
        case EraserTool:
            RunEraser();
            break;
        case ScribbleTool:
            RunScribble();
            break;
        case LineTool:
        case RectangleTool:
        case FilledRectangleTool:
            RunLineOrRectangle();
            break;
        case CircleTool:
        case FilledCircleTool:
            RunCircle();
            break;
        case CopyTool:
            RunCopyPaste();
            break;
        case PaintTool:
            RunPaintFill();
            break;
        default:
            break;
    }
}

int16_t PixelDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int16_t dx = Add16(x2, -x1);
    const int16_t dy = Add16(y2, -y1);
    const int16_t n = Add16(dy * dy, dx * dx);
    // The circle tools keep n far below the 16-bit limit; a sum that wrapped below zero has no
    // square root, and the smallest radius is the harmless answer.
    if (n < 0) return 0;
    return static_cast<int16_t>(std::trunc(std::sqrt(static_cast<double>(n))));
}

static void EraserBlock(int16_t x, int16_t y, int16_t color) {
    SetFillStyle(SolidFill, color);
    Bar(x, y, Add16(x, EraserWidth), Add16(y, EraserHeight));
}

void RunEraser() {
    const int16_t maxX = Canvas.X2 - EraserWidth;
    const int16_t maxY = Canvas.Y2 - EraserHeight;
    SetMouseXRange(Canvas.X1, maxX);
    SetMouseYRange(Canvas.Y1, maxY);
    HideMouse();
    int16_t x = std::min(MouseState.X, maxX);
    int16_t y = std::min(MouseState.Y, maxY);
    EraserBlock(x, y, 15);
    do {
        ReadMouse(MouseState);
        if (MouseState.X != x || MouseState.Y != y) {
            EraserBlock(x, y, 0);
            x = MouseState.X;
            y = MouseState.Y;
            EraserBlock(x, y, 15);
        }
    } while (MouseState.Buttons != 0);
    EraserBlock(x, y, 0);
    ShowMouse();
    FreePointerRange();
}

void RunScribble() {
    ConfineToCanvas();
    // (0, 0) lies outside the range, so the first pass always sets a pixel.
    int16_t lastX = 0;
    int16_t lastY = 0;
    do {
        ReadMouse(MouseState);
        if (MouseState.X != lastX || MouseState.Y != lastY) {
            lastX = MouseState.X;
            lastY = MouseState.Y;
            HideMouse();
            PutPixel(lastX, lastY, CurrentColor);
            ShowMouse();
        }
    } while (MouseState.Buttons != 0);
    FreePointerRange();
}

// The figure of the line and rectangle tools between the anchor and a corner, in the current write mode.
static void BandFigure(int16_t tool, int16_t ax, int16_t ay, int16_t x, int16_t y) {
    if (tool == LineTool) {
        Line(ax, ay, x, y);
    } else {
        Rectangle(ax, ay, x, y);
    }
}

void RunLineOrRectangle() {
    const int16_t tool = CurrentTool;
    ConfineToCanvas();
    const int16_t ax = MouseState.X;
    const int16_t ay = MouseState.Y;
    int16_t px = ax;
    int16_t py = ay;
    SetColor(CurrentColor);
    SetWriteMode(XORPut);
    do {
        ReadMouse(MouseState);
        if (MouseState.X != px || MouseState.Y != py) {
            HideMouse();
            BandFigure(tool, ax, ay, px, py);
            px = MouseState.X;
            py = MouseState.Y;
            BandFigure(tool, ax, ay, px, py);
            ShowMouse();
        }
    } while (MouseState.Buttons != 0);
    // The final figure has the coordinates of the last band and covers it completely.
    HideMouse();
    SetWriteMode(CopyPut);
    if (tool == FilledRectangleTool) {
        SetFillStyle(SolidFill, CurrentColor);
        Bar(ax, ay, px, py);
    } else {
        BandFigure(tool, ax, ay, px, py);
    }
    ShowMouse();
    FreePointerRange();
}

// A plus sign five pixels across; drawn in XOR, a second drawing removes it.
static void CentreMarker(int16_t x, int16_t y) {
    Line(Add16(x, -2), y, Add16(x, 2), y);
    Line(x, Add16(y, -2), x, Add16(y, 2));
}

void RunCircle() {
    const bool filled = CurrentTool == FilledCircleTool;
    const int16_t cx = MouseState.X;
    const int16_t cy = MouseState.Y;
    const int16_t b = std::min({Add16(Canvas.X2, -cx), Add16(cx, -Canvas.X1), Add16(Canvas.Y2, -cy),
                                Add16(cy, -Canvas.Y1)});
    const auto radiusLimit = static_cast<int16_t>(std::trunc(b * 0.75));
    SetMouseXRange(Add16(cx, -radiusLimit), Add16(cx, radiusLimit));
    SetMouseYRange(Add16(cy, -radiusLimit), Add16(cy, radiusLimit));
    HideMouse();
    SetWriteMode(XORPut);
    SetColor(CurrentColor);
    CentreMarker(cx, cy);
    ShowStatus("Click where outside of circle should be.");
    ShowMouse();
    WaitRelease();
    do {
        ReadMouse(MouseState);
    } while (MouseState.Buttons <= 0);
    HideMouse();
    SetColor(CurrentColor);
    CentreMarker(cx, cy);
    SetWriteMode(CopyPut);
    const int16_t r = PixelDistance(cx, cy, MouseState.X, MouseState.Y);
    // The pointer square lets r reach a few pixels past the left or right canvas edge; the figure
    // is clipped to the canvas so that it never covers the margin and the frame beside it.
    SetViewPort(Canvas.X1, Canvas.Y1, Canvas.X2, Canvas.Y2, true);
    const int16_t rx = Add16(cx, -Canvas.X1);
    const int16_t ry = Add16(cy, -Canvas.Y1);
    if (filled) {
        SetFillStyle(SolidFill, CurrentColor);
        PieSlice(rx, ry, 0, 360, static_cast<uint16_t>(r));
    } else {
        Circle(rx, ry, static_cast<uint16_t>(r));
    }
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    FinishTool();
}
