// Whether someone carries out the window's request to fill the screen. SDL asks the window
// manager for it; an X display may have none (a bare X server), and then nothing happens while
// SDL takes the window for as large as the display.
#pragma once

#include <SDL2/SDL_video.h>

// False only for a window on an X display where no window manager of the desktop standard runs
// (none names its check window on the root, or that window has gone) or the one that runs does
// not list full screen among the states it supports.
bool WindowManagerFillsScreen(SDL_Window* window);
