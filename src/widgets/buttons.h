// The button table of the work screen (and of the result view), its hit test and the drawing of
// a table button in its three states.
#pragma once

#include <cstdint>
#include <string>

struct ButtonRecord {
    int16_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    std::string Label;
};

enum ButtonState : int16_t { Raised = 1, Pressed = 2, Selected = 3 };

constexpr int MaxButtons = 26;
extern ButtonRecord ButtonTable[MaxButtons + 1];  // entries 1..26
extern int16_t ButtonCount;                       // 26 on the work screen, 2 in the result view
extern const char* const HoverText[MaxButtons + 1];  // entry 0 is empty
extern const char* const ButtonLabels[29];           // entries 19..28
extern const int16_t SwatchColor[19];                // entries 11..18
extern int16_t LetterButtonsY;                       // 103 once the work screen is laid out

void InitButtonTable();
void DrawButton(int16_t k, ButtonState state);
int16_t ButtonAt(int16_t x, int16_t y);
