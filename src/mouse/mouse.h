// Mouse driver interface: one operation per driver function the program uses, and the two loops
// that wait for the buttons.
#pragma once

#include <cstdint>

// A pointer status as the driver reports it. Buttons: bit 0 left, 1 right, 2 middle; callers test
// only Buttons > 0 (some button down) or Buttons = 0.
//
// The program's main record is the global variable named MouseState too (state/state.h), so the
// type is written `struct MouseState` where both are in scope.
struct MouseState {
    int16_t Buttons = 0;
    int16_t X = 0;
    int16_t Y = 0;
};

// Read only by WaitRelease and WaitClick, so that a wait never overwrites the press position.
extern struct MouseState WaitState;

struct MouseDriverInfo {
    bool Installed = false;
    int16_t NumButtons = 0;
};

void ResetMouse(MouseDriverInfo& info);
void ShowMouse();
void HideMouse();
void ReadMouse(struct MouseState& state);
void SetMousePos(int16_t x, int16_t y);
void SetMouseXRange(int16_t a, int16_t b);
void SetMouseYRange(int16_t a, int16_t b);
void SetMouseTextCursor(int16_t kind, int16_t start, int16_t stop);
void SetMousePage(int16_t page);
void WaitRelease();  // until no button is down; at once if none is
void WaitClick();    // until a button is down, then WaitRelease
