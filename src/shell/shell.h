// Application shell: start-up, the work screen, the main loop, the command dispatch, shutdown and
// the exit notice.
#pragma once

#include <cstdint>

#include "state/program_end.h"
#include "state/state.h"

void StartGraphics();
void DrawWorkScreen();
void CheckMouse();
[[noreturn]] void MainLoop();
void HandlePress();
void RunCommand();
void ShowExitNotice();

// The whole program: the start-up sequence and the main loop. Returns the exit code: 0 after Quit
// answered Yes, 1 after a start-up failure.
int RunProgram();

// The program told to end from outside (TERM, INT, HUP), handed down to the machine as what such
// a signal does: the drawing is kept in a rescue file unless the canvas is empty (files/rescue.h),
// graphics is closed, the console says what was done, and the signal then ends the process as it
// would have without the program.
[[noreturn]] void EndProgramOnSignal(int signal);
