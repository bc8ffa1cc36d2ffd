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
