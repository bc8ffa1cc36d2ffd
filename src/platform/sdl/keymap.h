// The keyboard of the real machine: SDL's key codes as the machine keys of the shared key map.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

#include "platform/keymap.h"

// The machine key of an SDL key code (Other for keys without a code of their own).
MachineKey MachineKeyForSdl(SDL_Keycode key);

// The codes of a key press that carries no text of its own (see PcKeyForMachineKey).
PcKey PcKeyForKeyDown(SDL_Keycode key, uint16_t modifiers);

// Alt+Enter: switches between the window and full screen; it is not delivered as Enter.
bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers);

// F12 or Print Screen, with any modifiers: the machine's snapshot key (the print key with Shift).
bool IsSnapshotKey(SDL_Keycode key);
// Shift+F12 or Shift+Print Screen: the machine's print key, taken before the snapshot key.
bool IsPrintKey(SDL_Keycode key, uint16_t modifiers);
