// The copy tool, "Copy and paste": a dashed frame selects a canvas rectangle, a second frame places its
// copy. The paint tool, "Paint shape": a flood fill in CurrentColor from the pressed pixel.
#include "tools/copy_fill.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "state/state.h"
#include "tools/canvas.h"
#include "widgets/frames.h"

// The frame between two opposite corners, always drawn from its top-left to its bottom-right
// corner: the placement phase removes the selection frame by drawing that same call again,
// whichever corner the drag started from.
static void SelectionFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void RunCopyPaste() {
    ConfineToCanvas();
    const int16_t ax = MouseState.X;
    const int16_t ay = MouseState.Y;
    int16_t px = ax;
    int16_t py = ay;
    SetColor(CurrentColor);
    SetWriteMode(XORPut);
    SetLineStyle(DashedLn, 0, 1);

    // Selection, while the button is held.
    do {
        ReadMouse(MouseState);
        if (MouseState.X != px || MouseState.Y != py) {
            HideMouse();
            SelectionFrame(ax, ay, px, py);
            px = MouseState.X;
            py = MouseState.Y;
            SelectionFrame(ax, ay, px, py);
            ShowMouse();
        }
    } while (MouseState.Buttons != 0);
    HideMouse();

    const int16_t left = std::min(ax, px);
    const int16_t right = std::max(ax, px);
    const int16_t top = std::min(ay, py);
    const int16_t bottom = std::max(ay, py);
    const int16_t w = Add16(right, -left);
    const int16_t h = Add16(bottom, -top);

    // A frame of the same size with its top-left corner at the pointer stays inside the canvas.
    SetMouseXRange(Canvas.X1, Add16(Canvas.X2, -w));
    SetMouseYRange(Canvas.Y1, Add16(Canvas.Y2, -h));
    SetMousePos(left, top);
    px = left;
    py = top;
    ShowStatus("Place frame at new image location.");
    SetColor(CurrentColor);

    // Placement, until pressed. The frame at (left, top) still on the screen is the selection
    // frame, so the first move removes it.
    do {
        ReadMouse(MouseState);
        if (MouseState.X != px || MouseState.Y != py) {
            Rectangle(px, py, Add16(px, w), Add16(py, h));
            px = MouseState.X;
            py = MouseState.Y;
            Rectangle(px, py, Add16(px, w), Add16(py, h));
        }
    } while (MouseState.Buttons <= 0);
    Rectangle(px, py, Add16(px, w), Add16(py, h));
    SetWriteMode(CopyPut);

    // The copy is taken whole, with every frame gone, before anything is put, so an overlapping
    // destination receives the source as it was. Without memory for it the drawing stays as it is.
    const uint16_t size = ImageSize(left, top, right, bottom);
    try {
        ImageBlock block(size);
        GetImage(left, top, right, bottom, block);
        PutImage(px, py, block, CopyPut);
    } catch (const std::bad_alloc&) {
    }

    SetLineStyle(SolidLn, 0, 1);
    FinishTool();
}

void RunPaintFill() {
    HideMouse();
    const int16_t sx = MouseState.X;
    const int16_t sy = MouseState.Y;
    WaitRelease();
    SetFillStyle(SolidFill, CurrentColor);
    int16_t border = CurrentColor;
    if (GetPixel(sx, sy) != 0) {
        // On a shape every non-zero pixel connected to the seed takes CurrentColor.
        border = 0;
    } else if (CurrentColor == 8) {
        // The border is then the seed's own colour, so nothing is filled.
        border = 0;
    }
    // Both fills stay inside the canvas: a shape touching the frame can no longer spread the fill
    // over the work screen.
    SetViewPort(Canvas.X1, Canvas.Y1, Canvas.X2, Canvas.Y2, true);
    FloodFill(Add16(sx, -Canvas.X1), Add16(sy, -Canvas.Y1), border);
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    ShowMouse();
}
