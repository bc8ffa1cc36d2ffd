// The button table of the work screen, its hit test and the drawing of a table button in its
// raised, pressed and selected states.
#include "widgets/buttons.h"

#include "gfx/graph.h"
#include "widgets/frames.h"
#include "widgets/icons.h"

ButtonRecord ButtonTable[MaxButtons + 1];
int16_t ButtonCount = 0;
int16_t LetterButtonsY = 0;

const char* const HoverText[MaxButtons + 1] = {
    "",
    "Write text",
    "Erase",
    "Scribble",
    "Draw line",
    "Draw rectangle",
    "Draw filled rectangle",
    "Draw circle",
    "Draw filled circle",
    "Copy and paste",
    "Paint shape",
    "Select black",
    "Select blue",
    "Select green",
    "Select light blue",
    "Select red",
    "Select magenta",
    "Select yellow",
    "Select white",
    "Erase current drawing",
    "Save drawing",
    "Load old drawing",
    "Generate image",
    "Get help and info",
    "Leave the program",
    "Decrease letter size",
    "Increase letter size",
};

const char* const ButtonLabels[29] = {
    "",     "",     "",        "",     "",     "",  "",  "",     "",       "",
    "",     "",     "",        "",     "",     "",  "",  "",     "",       "New",
    "Save", "Load", "Process", "Help", "Quit", "<", ">", "Redo", "Return",
};

// The swatch of button 11 is black although that button selects colour 8.
const int16_t SwatchColor[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11, 12, 13, 14, 15};

void PlaceLetterButtons() {
    for (int16_t k = SmallerLettersButton; k <= LargerLettersButton; ++k) {
        ButtonTable[k].Y1 = LetterButtonsY;
        ButtonTable[k].Y2 = static_cast<int16_t>(LetterButtonsY + 16);
    }
}

void InitButtonTable() {
    ButtonCount = MaxButtons;
    // Tools and colours: two columns of nine rows.
    for (int16_t r = 1; r <= 9; ++r) {
        const int16_t y1 = static_cast<int16_t>(25 + 28 * (r - 1));
        ButtonRecord& odd = ButtonTable[2 * r - 1];
        ButtonRecord& even = ButtonTable[2 * r];
        odd.X1 = 128;
        odd.X2 = 150;
        even.X1 = 164;
        even.X2 = 186;
        odd.Y1 = even.Y1 = y1;
        odd.Y2 = even.Y2 = static_cast<int16_t>(y1 + 17);
    }
    // The command row under the canvas.
    for (int16_t k = NewButton; k <= QuitButton; ++k) {
        ButtonRecord& b = ButtonTable[k];
        b.Label = ButtonLabels[k];
        b.X1 = static_cast<int16_t>(128 + 84 * (k - NewButton));
        b.X2 = static_cast<int16_t>(b.X1 + 64);
        b.Y1 = 279;
        b.Y2 = 295;
    }
    // The letter-size arrows below the letter box. (Each label is made a string before it is
    // assigned: assigning the one-letter literal in place draws a false -Wrestrict from GCC 12.)
    ButtonRecord& smaller = ButtonTable[SmallerLettersButton];
    ButtonRecord& larger = ButtonTable[LargerLettersButton];
    smaller.Label = std::string(ButtonLabels[SmallerLettersButton]);
    smaller.X1 = 33;
    smaller.X2 = 56;
    larger.Label = std::string(ButtonLabels[LargerLettersButton]);
    larger.X1 = 73;
    larger.X2 = 96;
    PlaceLetterButtons();
}

void DrawButton(int16_t k, ButtonState state) {
    const ButtonRecord& b = ButtonTable[k];
    const int16_t x1 = b.X1, x2 = b.X2, y1 = b.Y1, y2 = b.Y2;
    const bool sunken = state == Pressed;
    const int16_t hi = sunken ? 8 : 15;
    const int16_t lo = sunken ? 15 : 8;
    const int16_t labelColor = state == Raised ? 8 : 15;

    DrawButtonBevel(x1, y1, x2, y2, hi, lo);

    // Selected shows the same content as Pressed, inside a raised bevel.
    const bool down = state != Raised;
    // In the result view the records 1 and 2 are its text buttons, not tools.
    const bool workScreen = ButtonCount == MaxButtons;
    if (k <= LastTool && workScreen) {
        PutImage(x1 + 2, y1 + 2, IconImage[down ? k + LastTool : k], CopyPut);
    } else if (k >= FirstColorButton && k <= LastColorButton && workScreen) {
        SetFillStyle(SolidFill, 7);
        Bar(x1 + 2, y1 + 2, x2 - 1, y2);
        SetFillStyle(SolidFill, SwatchColor[k]);
        Bar(x1 + 6, y1 + 5, x2 - 5, y2 - 3);
        if (down) {
            // The white swatch gets a black outline, every other one a white outline.
            SetColor(k == LastColorButton ? 0 : 15);
            Rectangle(x1 + 5, y1 + 4, x2 - 4, y2 - 2);
        }
    } else {
        SetTextStyle(SmallFont, HorizDir, 4);
        SetFillStyle(SolidFill, 7);
        Bar(x1 + 2, y1 + 2, x2 - 1, y2);
        SetColor(labelColor);
        OutTextXY(x1 + 10, y1 + 3, b.Label);
    }
}

int16_t ButtonAt(int16_t x, int16_t y) {
    // No early exit: where hit areas overlap, the highest index wins.
    int16_t result = 0;
    for (int16_t i = 1; i <= ButtonCount; ++i) {
        const ButtonRecord& b = ButtonTable[i];
        if (b.X1 < x && x < b.X2 && b.Y1 < y && y < b.Y2) result = i;
    }
    return result;
}
