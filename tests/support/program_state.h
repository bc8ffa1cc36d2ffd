// Every test of a test program starts from the program's state as a fresh process has it, so that
// the tests pass in any order (ctest also runs each test program whole, shuffled): the graphics
// layer, the display adapter's pages, the replay machine with the mouse driver and the keyboard,
// the program's globals, the button table, the icons, the screen-save buffer and the random
// source. A listener of this unit puts it back before each test's fixture is made; a test that
// needs a fresh program part-way through calls ResetProgramState itself.
#pragma once

void ResetProgramState();
