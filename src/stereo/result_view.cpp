// The Process command: the stereogram of the drawing on page 1, with Redo and Return buttons
// borrowed into the button table; page 0 is never written while the view is up.
#include "stereo/result_view.h"

#include <cstdint>

#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "platform/driver.h"
#include "platform/key_codes.h"
#include "state/state.h"
#include "stereo/stereogram.h"
#include "widgets/buttons.h"
#include "widgets/frames.h"


// Entries 1 and 2 of the table become the two text buttons under the picture.
static void SetResultButtons() {
    ButtonCount = ResultViewButtonCount;
    for (int16_t k = 1; k <= ButtonCount; ++k) {
        ButtonRecord& b = ButtonTable[k];
        b.X1 = static_cast<int16_t>((k - 1) * 84 + 30);
        b.X2 = static_cast<int16_t>(b.X1 + 64);
        b.Y1 = 312;
        b.Y2 = static_cast<int16_t>(b.Y1 + 16);
        b.Label = ButtonLabels[RedoLabel - RedoButton + k];
    }
}

// Building (the generator draws in view), Waiting (the finished picture until a click), then the
// buttons and the pointer come up for the Active state.
static void ShowPicture() {
    GenerateStereogram();
    WaitClick();
    SetActivePage(1);
    for (int16_t k = 1; k <= ButtonCount; ++k) DrawButton(k, Raised);
    ShowMouse();
}

void RunResultView() {
    bool done = false;
    HideMouse();
    SetMousePage(1);
    SetActivePage(1);
    FillScreen(0);
    SetResultButtons();
    SetVisualPage(1);
    ShowPicture();

    // Keys typed while the picture was built wait in the buffer and are taken one per pass.
    do {
        if (KeyPressed() && ReadKey() == EscKey) done = true;
        ReadMouse(MouseState);
        if (MouseState.Buttons > 0) {
            const int16_t k = ButtonAt(MouseState.X, MouseState.Y);
            if (k > 0) {
                HideMouse();
                DrawButton(k, Pressed);
                ShowMouse();
                WaitRelease();
                HideMouse();
                DrawButton(k, Raised);
                ShowMouse();
                if (k == RedoButton) {
                    HideMouse();
                    FillScreen(0);
                    ShowPicture();
                } else if (k == ReturnButton) {
                    done = true;
                }
            }
        }
    } while (!done);

    InitButtonTable();
    HideMouse();
    SetVisualPage(0);
    SetActivePage(0);
    SetMousePage(0);
    ShowMouse();
}
