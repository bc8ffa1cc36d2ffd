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

// The work screen's buttons by number: the ten tools, the eight colours (button k selects colour
// k - 3), the six commands and the two letter-size arrows. CurrentTool holds a tool's number, or a
// command's while it runs.
constexpr int16_t TextTool = 1;
constexpr int16_t EraserTool = 2;
constexpr int16_t ScribbleTool = 3;
constexpr int16_t LineTool = 4;
constexpr int16_t RectangleTool = 5;
constexpr int16_t FilledRectangleTool = 6;
constexpr int16_t CircleTool = 7;
constexpr int16_t FilledCircleTool = 8;
constexpr int16_t CopyTool = 9;
constexpr int16_t PaintTool = 10;
constexpr int16_t LastTool = PaintTool;
constexpr int16_t FirstColorButton = 11;
constexpr int16_t LastColorButton = 18;
constexpr int16_t ColorButtonOffset = 3;  // colour = button - 3
constexpr int16_t NewButton = 19;
constexpr int16_t SaveButton = 20;
constexpr int16_t LoadButton = 21;
constexpr int16_t ProcessButton = 22;
constexpr int16_t HelpButton = 23;
constexpr int16_t QuitButton = 24;
constexpr int16_t SmallerLettersButton = 25;
constexpr int16_t LargerLettersButton = 26;
// The result view's two records and the labels it gives them.
constexpr int16_t RedoButton = 1;
constexpr int16_t ReturnButton = 2;
constexpr int16_t ResultViewButtonCount = 2;
constexpr int16_t RedoLabel = 27;
constexpr int16_t ReturnLabel = 28;

constexpr int MaxButtons = 26;
extern ButtonRecord ButtonTable[MaxButtons + 1];  // entries 1..26
extern int16_t
    ButtonCount;  // MaxButtons on the work screen, ResultViewButtonCount in the result view
extern const char* const HoverText[MaxButtons + 1];  // entry 0 is empty
extern const char* const ButtonLabels[29];           // entries 19..28
extern const int16_t SwatchColor[19];                // entries 11..18
extern int16_t LetterButtonsY;                       // 103 once the work screen is laid out

void InitButtonTable();
// The letter-size arrows' rows from LetterButtonsY, once the work screen has placed the letter box.
void PlaceLetterButtons();
void DrawButton(int16_t k, ButtonState state);
int16_t ButtonAt(int16_t x, int16_t y);
