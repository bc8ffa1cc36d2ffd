// Graphics mode as the program enters it, and the geometry of its dialogs worked out from the
// screen's size in real arithmetic, truncated toward zero, as the program's geometry is defined.
#include "state/screen_setup.h"

#include <cmath>

#include "gfx/graph.h"
#include "state/state.h"

// A value of the start-up geometry: worked in real arithmetic, truncated toward zero.
static int16_t Truncated(double v) {
    return static_cast<int16_t>(std::trunc(v));
}

static void WorkOutScreenGeometry() {
    CenterX = Truncated(GetMaxX() / 2.0);
    CenterY = Truncated(GetMaxY() / 2.0);
    ConfirmBox = {static_cast<int16_t>(CenterX - 124), static_cast<int16_t>(CenterX + 124),
                  static_cast<int16_t>(CenterY - 70), static_cast<int16_t>(CenterY + 10)};
    DialogMidX = Truncated((ConfirmBox.X1 + ConfirmBox.X2) / 2.0);
    YesX = static_cast<int16_t>(DialogMidX - 60);
    NoX = static_cast<int16_t>(DialogMidX + 10);
    YesNoY = static_cast<int16_t>(ConfirmBox.Y2 - 30);
    FileBox = {static_cast<int16_t>(CenterX - 158), static_cast<int16_t>(CenterX + 158),
               static_cast<int16_t>(CenterY - 70), static_cast<int16_t>(CenterY + 70)};
    FileButtonX[1] = static_cast<int16_t>(DialogMidX - 110);
    FileButtonX[2] = static_cast<int16_t>(DialogMidX - 38);
    FileButtonX[3] = static_cast<int16_t>(DialogMidX + 44);
    FileButtonY = static_cast<int16_t>(FileBox.Y2 - 30);
}

bool EnterProgramGraphics() {
    bool ok = RegisterBGIdriver(EgaVgaDriver) >= 0;
    ok = ok && RegisterBGIfont(SmallFontData) >= 0;
    ok = ok && RegisterBGIfont(TriplexFontData) >= 0;
    if (ok) {
        // The adapter is not detected: the EGA driver and its high mode are asked for by number.
        int16_t driver = EGA, mode = EGAHi;
        InitGraph(driver, mode, "");
        ok = GraphResult() == grOk;
    }
    if (ok) WorkOutScreenGeometry();
    return ok;
}
