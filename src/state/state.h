// The program's state: the globals every unit may read and set, for the whole run. Nothing but
// the globals lives here; the procedures that work on them are in their own units.
#pragma once

#include <cstdint>
#include <string>

#include "mouse/mouse.h"

// A rectangle in the field order of ButtonRecord: X1, X2, Y1, Y2.
struct BoxRect {
    int16_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

extern int16_t CurrentTool;   // 1..10 a tool, 19..26 a command while it runs
extern int16_t CurrentColor;  // 8..15; the selected colour button is CurrentColor + 3
extern int16_t LetterSize;    // 1..8
extern int16_t ShiftScale;    // depth shift multiplier of the generator; always 1
extern std::string DrawingFileName;
extern bool QuitRequested;            // Quit answered Yes
extern bool ClearConfirmed;           // New answered Yes
extern struct MouseState MouseState;  // last pointer state read by the loop and the tools

// Screen geometry, worked out once as graphics mode is entered.
extern int16_t CenterX, CenterY;
extern BoxRect ConfirmBox;
extern int16_t DialogMidX, YesX, NoX, YesNoY;
extern BoxRect FileBox;
extern int16_t FileButtonX[4];  // entries 1..3
extern int16_t FileButtonY;
extern BoxRect LetterBox;
