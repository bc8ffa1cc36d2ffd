// Application shell: start-up, the screen geometry, the work screen, the main loop, the command
// dispatch, shutdown and the exit notice. Its globals live for the whole run.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "mouse/mouse.h"

// A rectangle in the field order of ButtonRecord: X1, X2, Y1, Y2.
struct BoxRect {
    int16_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

// Shell state.
extern int16_t CurrentTool;   // 1..10 a tool, 19..26 a command while it runs
extern int16_t CurrentColor;  // 8..15; the selected colour button is CurrentColor + 3
extern int16_t LetterSize;    // 1..8
extern int16_t ShiftScale;    // depth shift multiplier of the generator; always 1
extern std::string DrawingFileName;
extern bool QuitRequested;
extern bool ClearConfirmed;
extern struct MouseState MouseState;  // last pointer state read by the loop and the tools

// Screen geometry, computed once by StartGraphics.
extern int16_t CenterX, CenterY;
extern BoxRect ConfirmBox;
extern int16_t DialogMidX, YesX, NoX, YesNoY;
extern BoxRect FileBox;
extern int16_t FileButtonX[4];  // entries 1..3
extern int16_t FileButtonY;
extern BoxRect LetterBox;

// The status-line instruction when the current tool changes, keyed by CurrentTool 1..10.
extern const char* const ToolHint[11];

void StartGraphics();
void DrawWorkScreen();
void CheckMouse();
[[noreturn]] void MainLoop();
void HandlePress();
void RunCommand();
void ShowExitNotice();

// Settings of the exit notice.
extern const char* const ContactAddress;
extern const char* const PostalStreetLine;
extern const char* const PostalCityLine;

// The program ends by throwing ProgramEnded with its exit code; RunProgram catches it.
struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), ExitCode(code) {}
    int ExitCode;
};
[[noreturn]] void EndProgram(int exitCode);

// The whole program: the start-up sequence and the main loop. Returns the exit code: 0 after Quit
// answered Yes, 1 after a start-up failure.
int RunProgram();
