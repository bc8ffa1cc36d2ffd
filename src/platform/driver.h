// The machine's resident parts every machine shares (platform/driver.cpp), as on the PC they
// lived in the driver and the BIOS, not in the program: the mouse driver's state and functions,
// the keyboard buffer, the one input pump that fills them from a machine's events and presents
// its frames, the picture the user sees, the speaker and the text console as the program calls
// them, and the window's close request.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// ---- The mouse driver ----

// The pointer is shown only when HideCounter is at its maximum 0; the reset leaves it at -1.
// Ranges are inclusive.
struct MouseDriverState {
    bool Active = false;  // a driver answered the reset; until then show and hide do nothing
    int16_t X = 0, Y = 0;
    int16_t Buttons = 0;
    int16_t HideCounter = -1;
    int16_t XMin = 0, XMax = 639, YMin = 0, YMax = 349;
    int16_t Page = 0;
    // The hardware text cursor the driver shows in a text mode (kind, first and last scan line);
    // kept for when a text mode is on, never drawn in graphics mode.
    int16_t TextCursorKind = 0, TextCursorStart = 0, TextCursorStop = 0;
};
extern MouseDriverState MouseDriver;

// Driver functions behind the mouse interface.
bool DriverReset();  // false when no driver is installed
void DriverShow();
void DriverHide();
bool DriverPointerShown();  // shown: counter at its maximum (the page is checked by the caller)
void DriverSetPosition(int16_t x, int16_t y);  // clamped into the range
void DriverSetXRange(int16_t a, int16_t b);    // limits in either order; pointer moved inside
void DriverSetYRange(int16_t a, int16_t b);
void DriverSetPage(int16_t page);
void DriverSetTextCursor(int16_t kind, int16_t start, int16_t stop);
// The device moved the pointer or changed the buttons (clamped into the range).
void DriverDeviceMove(int x, int y);
void DriverDeviceButtons(int16_t buttons);

// ---- The keyboard buffer of PC key codes (platform/key_codes.h) ----

// The PC's keyboard held 15 keystrokes (an extended key is one: its 0 and its scan code); a key
// typed while it is full is dropped with a short beep of the speaker, as the PC's was.
constexpr int KeyBufferKeystrokes = 15;
constexpr uint16_t KeyBufferFullHz = 880, KeyBufferFullMs = 60;
extern std::deque<uint8_t> KeyBuffer;
// Keys typed, as a machine's keyboard gives them: codes, each a character's or ExtendedKey and a
// scan code. Each keystroke goes into the buffer while there is room for it.
void DriverKeysTyped(const uint8_t* codes, size_t count);
// The keystrokes waiting in the buffer.
int KeyStrokesWaiting();

// ---- The pump: a machine's events into the driver and the buffer, its frames presented ----

// One read of the mouse: brings the queued input up to and including the next mouse event into
// MouseDriver and KeyBuffer, so that every position the machine reports reaches some read. When
// none is queued, a changed frame is presented and the machine waits briefly for an event (longer
// once a wait has found nothing); the scripted machine takes its next script step.
void PlatformPollMouse();

// Keyboard. PlatformKeyWaiting never blocks (and never advances a script); PlatformReadKey waits
// for a key and returns one PC key code (an extended key is 0 and then its scan code). While the
// program waits for a key, the mouse keeps moving the pointer.
bool PlatformKeyWaiting();
uint8_t PlatformReadKey();

// While input keeps coming, or before a machine's delay waits: a changed frame is presented, at
// most one a display refresh, and the machine lets it through.
void PresentFrameIfDue();

// The display lost what it showed (it was opened, exposed, resized): the next look at the input
// presents a frame whether or not it changed.
void ForgetShownFrame();

// What the user sees: the visual page with the driver's arrow when it is shown on that page.
// out holds ScreenWidth x ScreenHeight colour indices.
void ComposeScreen(uint8_t* out);

// ---- As the program calls them ----

inline bool KeyPressed() {
    return PlatformKeyWaiting();
}
inline uint8_t ReadKey() {
    return PlatformReadKey();
}
void Sound(uint16_t hertz);
void NoSound();
void Delay(uint16_t milliseconds);

// A line on the text console (once graphics is closed): standard output, or standard error for
// the start-up failure messages.
enum class ConsoleStream { Output, Error };
void PlatformConsoleLine(const std::string& line, ConsoleStream stream);

// ---- Told to end from outside ----

// TERM, INT and HUP (a logout, `kill`, Ctrl-C in the terminal) end the program within a second,
// as Unix programs end: the signal is caught and noted, and the next look at the input (a read of
// the mouse or of a key) hands it to EndOnSignal, which the program's top sets: it keeps what
// must be kept and ends the process. The window's close button is not one of them: it asks.
extern void (*EndOnSignal)(int signal);
void CatchEndSignals();
// The signal noted and not yet handed on; 0 when none.
int EndSignalNoted();

// The user asked the window to close: set by a machine, taken once by the program.
extern bool CloseRequested;
// True once when the user asked the window to close since the last call.
bool PlatformTakeCloseRequest();

// The local clock as the PC's gave it: hundredths of a second since midnight.
uint32_t LocalTimeOfDay();
