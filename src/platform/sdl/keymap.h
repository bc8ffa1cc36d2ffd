// The keyboard of the real machine turned into PC key codes: key presses without a character
// (Enter, Esc, the cursor and function keys) and typed text (UTF-8 into code page 437).
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string>

// What one key press gives the keyboard buffer: no code, one plain code, or an extended key as 0
// and its scan code, queued together.
struct PcKey {
    uint8_t Count = 0;
    uint8_t Codes[2] = {0, 0};
};

// The codes of a key press that carries no text of its own (the text of printable keys comes
// separately, through TextToPcCodes). Keys the program has no code for give Count 0.
PcKey PcKeyForKeyDown(SDL_Keycode key, uint16_t modifiers);

// Alt+Enter: switches between the window and full screen; it is not delivered as Enter.
bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers);

// F12 or Print Screen, with any modifiers: the machine's snapshot key. The machine takes it, as
// the PC did Print Screen; the program never sees it (the old keyboard read returned no code for
// F12 either).
bool IsSnapshotKey(SDL_Keycode key);

// Typed text as plain key codes: printable ASCII as itself, other characters as their code page
// 437 code; characters without one, control characters and malformed UTF-8 are dropped.
std::string TextToPcCodes(const char* utf8);
