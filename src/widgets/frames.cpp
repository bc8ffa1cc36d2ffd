// Frames, dialog push buttons, the status line, the whole-screen fill and the sample letter of the
// letter box.
#include "widgets/frames.h"

#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "state/state.h"

int16_t FrameCornerColor = 0;

void FillScreen(int16_t color) {
    SetFillStyle(SolidFill, color);
    Bar(0, 0, GetMaxX(), GetMaxY());
}

void DrawBevelFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t fill,
                    int16_t style) {
    if (style != 1 && style != 2) return;  // an unknown style draws nothing, not even the fill
    int16_t light = static_cast<int16_t>(color + 8);
    if (light == 16) light = 15;
    const int16_t corner = light == 15 ? 7 : color;

    if (fill == 0) {
        SetFillStyle(SolidFill, 0);
        Bar(x1, y1, x2, y2);
    } else if (fill == 1) {
        SetFillStyle(SolidFill, corner);
        Bar(x1, y1, x2, y2);
    }

    int16_t topLeft, bottomRight;
    if (style == 1) {  // sunken
        topLeft = light == 15 ? color : 8;
        bottomRight = light;
    } else {  // raised
        topLeft = light;
        bottomRight = color;
    }

    SetColor(topLeft);
    Line(x1 - 1, y1 - 1, x2 + 1, y1 - 1);
    Line(x1 - 2, y1 - 2, x2 + 2, y1 - 2);
    Line(x1 - 1, y1 - 1, x1 - 1, y2 + 1);
    Line(x1 - 2, y1 - 2, x1 - 2, y2 + 2);

    SetColor(bottomRight);
    Line(x1 - 1, y2 + 1, x2 + 1, y2 + 1);
    Line(x1 - 2, y2 + 2, x2 + 2, y2 + 2);
    Line(x2 + 1, y1 - 1, x2 + 1, y2 + 1);
    Line(x2 + 2, y1 - 2, x2 + 2, y2 + 2);

    PutPixel(x2 + 1, y1 - 1, corner);
    PutPixel(x2 + 2, y1 - 2, corner);
    PutPixel(x1 - 1, y2 + 1, corner);
    PutPixel(x1 - 2, y2 + 2, corner);
}

void DrawDoubleFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    SetColor(color);
    Rectangle(x1, y1, x2, y2);
    Rectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    // Outer corners in the background's colour and inner corner pixels filled in: the frame
    // looks rounded.
    PutPixel(x1, y1, FrameCornerColor);
    PutPixel(x1, y2, FrameCornerColor);
    PutPixel(x2, y1, FrameCornerColor);
    PutPixel(x2, y2, FrameCornerColor);
    PutPixel(x1 + 2, y1 + 2, color);
    PutPixel(x2 - 2, y1 + 2, color);
    PutPixel(x1 + 2, y2 - 2, color);
    PutPixel(x2 - 2, y2 - 2, color);
}

void ClearStatusLine() {
    SetFillStyle(SolidFill, 1);
    Bar(30, 312, 608, GetMaxY() - 21);
}

void ShowStatus(const std::string& text) {
    ClearStatusLine();
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(15);
    OutTextXY(34, 316, text);
}

void DrawButtonBevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t hi, int16_t lo) {
    SetColor(hi);
    Line(x1, y1, x2, y1);
    Line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    Line(x1, y1, x1, y2 + 1);
    Line(x1 + 1, y1 + 1, x1 + 1, y2);

    // The diagonal steps where the light and the dark edges meet.
    PutPixel(x1, y2 + 2, 7);
    PutPixel(x1 + 1, y2 + 1, 7);
    PutPixel(x2 + 1, y1, 7);
    PutPixel(x2, y1 + 1, 7);

    SetColor(lo);
    Line(x1 + 1, y2 + 2, x2 + 1, y2 + 2);
    Line(x1 + 2, y2 + 1, x2 + 1, y2 + 1);
    Line(x2 + 1, y1 + 1, x2 + 1, y2 + 2);
    Line(x2, y1 + 2, x2, y2 + 2);
}

void DrawPushButton(int16_t x, int16_t y, int16_t n, int16_t state, const std::string& label) {
    const int16_t w = static_cast<int16_t>(8 * n);
    const int16_t hi = state == 1 ? 15 : 8;
    const int16_t lo = state == 1 ? 8 : 15;

    DrawButtonBevel(x, y, static_cast<int16_t>(x + w + 20), static_cast<int16_t>(y + 14), hi, lo);

    SetFillStyle(SolidFill, 7);
    Bar(x + 2, y + 2, x + w + 19, y + 14);
    // The label in the text style the dialog has set: dark grey when raised, white when pressed.
    SetColor(lo);
    OutTextXY(x + 10, y + 5, label);
}

void DrawLetterBox() {
    HideMouse();
    SetFillStyle(SolidFill, 1);
    Bar(LetterBox.X1 + 3, LetterBox.Y1 + 3, LetterBox.X2 - 3, LetterBox.Y2 - 3);
    SetTextStyle(DefaultFont, HorizDir, LetterSize);
    SetColor(15);
    OutTextXY(LetterBox.X1 + 6, LetterBox.Y1 + 4, "A");
    ShowMouse();
}
