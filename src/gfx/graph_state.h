// Internal to the graphics layer: the two pages and the current settings, shared by its drawing,
// text and image-block files.
#pragma once

#include <cstdint>

#include "base/screen_geometry.h"
#include "gfx/graph_codes.h"

struct GraphSettings {
    bool Active = false;
    int16_t Result = grOk;
    bool DriverRegistered = false;
    bool TriplexRegistered = false;
    bool SmallRegistered = false;
    int16_t ActivePage = 0;
    int16_t Color = 15;
    int16_t FillPattern = SolidFill;
    int16_t FillColor = 15;
    int16_t LineStyle = SolidLn;
    uint16_t LinePattern = 0xFFFF;
    int16_t WriteMode = CopyPut;
    int16_t ViewX1 = 0, ViewY1 = 0, ViewX2 = ScreenWidth - 1, ViewY2 = ScreenHeight - 1;
    bool Clip = true;
    int16_t Font = DefaultFont;
    int16_t Direction = HorizDir;
    int16_t CharSize = 1;
    int16_t HorizJustify = LeftText;
    int16_t VertJustify = TopText;
};
extern GraphSettings Graph;

// The area a primitive may write, in screen coordinates, both ends included: the viewport when
// clipping is on, otherwise the whole screen.
struct ClipArea {
    int X1, Y1, X2, Y2;
};
ClipArea DrawingArea();

// The pixels of the active page, and the note that it changed (the machine shows only changed
// frames).
uint8_t* ActivePixels();
void MarkActiveChanged();

// One pixel in screen coordinates, written only inside the area.
inline void PlotInArea(uint8_t* pixels, const ClipArea& area, int x, int y, uint8_t color) {
    if (x < area.X1 || x > area.X2 || y < area.Y1 || y > area.Y2) return;
    pixels[y * ScreenWidth + x] = color;
}

// Walks a line with Bresenham's rule from the endpoint with the smaller x (the smaller y when x is
// equal), so that a line and its reverse cover the same pixels. Pixel k of the walk is pixel
// Steps - 1 - k from the other end.
struct LineWalk {
    int X, Y, Dx, Dy, Sx, Sy, Err, Steps;
};
LineWalk StartWalk(int x1, int y1, int x2, int y2, bool& reversed);
void StepWalk(LineWalk& walk);

// The fill colour as the fill style gives it: EmptyFill fills with the background colour 0.
uint8_t FillColorIndex();
