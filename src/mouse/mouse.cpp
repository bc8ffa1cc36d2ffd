// Mouse driver interface: each operation is one driver function, plus the two loops that wait for
// the buttons.
#include "mouse/mouse.h"

#include "platform/driver.h"

struct MouseState WaitState;

// The driver answers the reset with the number of buttons it reads: left, right and middle.
constexpr int16_t DriverButtonCount = 3;

void ResetMouse(MouseDriverInfo& info) {
    info.Installed = DriverReset();
    info.NumButtons = info.Installed ? DriverButtonCount : 0;
}

void ShowMouse() {
    DriverShow();
}

void HideMouse() {
    DriverHide();
}

void ReadMouse(struct MouseState& state) {
    PlatformPollMouse();
    state.Buttons = MouseDriver.Buttons;
    state.X = MouseDriver.X;
    state.Y = MouseDriver.Y;
}

void SetMousePos(int16_t x, int16_t y) {
    DriverSetPosition(x, y);
}

void SetMouseXRange(int16_t a, int16_t b) {
    DriverSetXRange(a, b);
}

void SetMouseYRange(int16_t a, int16_t b) {
    DriverSetYRange(a, b);
}

void SetMouseTextCursor(int16_t kind, int16_t start, int16_t stop) {
    DriverSetTextCursor(kind, start, stop);
}

void SetMousePage(int16_t page) {
    DriverSetPage(page);
}

void WaitRelease() {
    do {
        ReadMouse(WaitState);
    } while (WaitState.Buttons != 0);
}

void WaitClick() {
    do {
        ReadMouse(WaitState);
    } while (WaitState.Buttons <= 0);
    WaitRelease();
}
