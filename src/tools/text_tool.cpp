// The text tool, "Write text": typed characters in the 8 x 8 font at LetterSize, from the press point on,
// until Esc or the first code whose cell no longer fits on the canvas.
#include "tools/text_tool.h"

#include <cstdint>
#include <string>

#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "platform/driver.h"
#include "platform/key_codes.h"
#include "state/state.h"
#include "tools/canvas.h"
#include "widgets/frames.h"


// Whether the cell of text fits at (x, y): x + width <= 608 and y + height <= 265, worked in signed
// arithmetic wider than 16 bits so that a position past an edge never fits.
static bool CellFits(const std::string& text, int16_t x, int16_t y) {
    if (int32_t{Canvas.Y2} - y < int32_t{TextHeight(text)}) return false;
    return int32_t{Canvas.X2} - x >= int32_t{TextWidth(text)};
}

void RunTextTool() {
    const int16_t startX = MouseState.X;
    int16_t x = startX;
    int16_t y = MouseState.Y;
    WaitRelease();
    HideMouse();
    ShowStatus("Type letters to display; Enter advances a line, Esc quits.");
    // After the status line, which sets a text style and colour of its own.
    SetTextStyle(DefaultFont, HorizDir, LetterSize);
    SetColor(CurrentColor);
    bool overflow = false;
    uint8_t code = 0;
    do {
        code = ReadKey();
        // A cursor or function key is not a character: its scan code is dropped, so an arrow key
        // never writes a letter on the drawing; like any other code it draws nothing, keeps the
        // position, and ends the run when its cell does not fit.
        if (code == ExtendedKey) ReadKey();
        const std::string text(1, static_cast<char>(code));
        if (!CellFits(text, x, y)) {
            overflow = true;
        } else if (code == ExtendedKey) {
            continue;
        } else if (code == EnterKey) {
            y = static_cast<int16_t>(y + TextHeight("A"));
            x = startX;
        } else if (code >= 32) {
            OutTextXY(x, y, text);
            x = static_cast<int16_t>(x + TextWidth(text));
        }
    } while (code != EscKey && !overflow);
    ShowStatus("");
    ShowMouse();
}
