// Graphics mode as the program enters it at start-up, and the screen geometry worked out from it.
#pragma once

// Registers the linked driver and fonts, asks for the EGA high mode by number (the adapter is not
// detected) and works out the screen geometry of the program's state. False, with nothing
// entered, when the machine refuses graphics.
bool EnterProgramGraphics();
