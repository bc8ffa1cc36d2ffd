// The program's state, with the values it starts with.
#include "state/state.h"

int16_t CurrentTool = 3;
int16_t CurrentColor = 15;
int16_t LetterSize = 4;
// At 1, DepthPass shifts dots 16 - 15 = 1 pixel for colour 15 and 8 for colour 8.
int16_t ShiftScale = 1;
std::string DrawingFileName = "quorvant.sav";
bool QuitRequested = false;
bool ClearConfirmed = false;
// The variable hides its type's name, so the struct keyword must stay.
struct MouseState MouseState;

int16_t CenterX = 0, CenterY = 0;
BoxRect ConfirmBox;
int16_t DialogMidX = 0, YesX = 0, NoX = 0, YesNoY = 0;
BoxRect FileBox;
int16_t FileButtonX[4] = {0, 0, 0, 0};
int16_t FileButtonY = 0;
BoxRect LetterBox;
