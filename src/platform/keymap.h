// The keyboard of a machine turned into PC key codes, the same for every machine: key presses
// without a character (Enter, Esc, the cursor and function keys) and typed text (UTF-8 into code
// page 437). Each machine names its own keys as MachineKey and hands typed text over as UTF-8.
#pragma once

#include <cstdint>
#include <string>

// The keys that give codes of their own or that the machine takes itself; everything else is
// Other (its text, if any, arrives as typed text).
enum class MachineKey {
    Other,
    Enter,
    KeypadEnter,
    Escape,
    Backspace,
    Tab,
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
    F1,  // F1..F12 in order
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    PrintScreen,
    Keypad0,  // the keypad's digits in order, then its point
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPeriod,
};

// What one key press gives the keyboard buffer: no code, one plain code, or an extended key as 0
// and its scan code, queued together.
struct PcKey {
    uint8_t Count = 0;
    uint8_t Codes[2] = {0, 0};
};

// The codes of a key press that carries no text of its own (the text of printable keys comes
// separately, through TextToPcCodes). With Num Lock on the keypad types digits, which arrive as
// text; with it off it is the cursor block. Keys the program has no code for give Count 0.
PcKey PcKeyForMachineKey(MachineKey key, bool alt, bool numLock);

// Alt+Enter: switches between the window and full screen; it is not delivered as Enter.
bool IsFullscreenToggleKey(MachineKey key, bool alt);

// F12 or Print Screen, with any modifiers: the machine's snapshot key (with Shift its print key).
// The machine takes it, as the PC did Print Screen; the program never sees it (the old keyboard
// read returned no code for F12 either).
bool IsSnapshotMachineKey(MachineKey key);
// The snapshot key with Shift: the machine's print key (platform/print_key.h) instead.
bool IsPrintMachineKey(MachineKey key, bool shift);

// Typed text as plain key codes: printable ASCII as itself, other characters as their code page
// 437 code; characters without one, control characters and malformed UTF-8 are dropped.
std::string TextToPcCodes(const char* utf8);
