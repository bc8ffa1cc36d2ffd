// The one interface to the machine under the program: display, mouse driver, keyboard, speaker,
// clock and text console. Two back ends implement the Platform* procedures, chosen at link time:
// platform/sdl (a real window) and platform/replay (a script of input events). The mouse driver's
// state and the keyboard buffer live here, shared by both, as on the PC they lived in the driver.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// ---- Implemented by each back end ----

// Opens the display on which the visual page is shown; false when the machine has none.
bool PlatformOpenDisplay();
void PlatformCloseDisplay();

// Whether a mouse driver answers the reset.
bool PlatformMouseInstalled();

// One read of the mouse: brings the next pending input into MouseDriver and KeyBuffer. When no
// input is waiting, the SDL machine presents a changed frame and waits briefly for an event; the
// replay machine takes the next script step.
void PlatformPollMouse();

// The driver moved the pointer itself (SetMousePos, a new range): show it there at once.
void PlatformPointerMoved();

// Keyboard. PlatformKeyWaiting never blocks (and never advances a script); PlatformReadKey waits
// for a key and returns one PC key code (an extended key is 0 and then its scan code).
bool PlatformKeyWaiting();
uint8_t PlatformReadKey();

// PC key codes as ReadKey returns them: a character's code, or ExtendedKey and then a scan code.
constexpr uint8_t ExtendedKey = 0;
constexpr uint8_t BackspaceKey = 8;
constexpr uint8_t TabKey = 9;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscKey = 27;
constexpr uint8_t ScanF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77,
                  ScanEnd = 79, ScanDown = 80, ScanPgDn = 81, ScanIns = 82, ScanDel = 83;

// PC speaker and delay.
void PlatformSound(uint16_t hertz);
void PlatformNoSound();
void PlatformDelay(uint16_t milliseconds);

// Time of day, for the random seed.
uint32_t PlatformTimeOfDay();

// ---- Shared by every machine: the display adapter (platform/adapter.cpp) ----

// The EGA high-resolution mode: PageCount pages of ScreenWidth x ScreenHeight colour indices.
#include "base/screen_geometry.h"

// The pixels of a page; a number out of range means page 0.
uint8_t* PageMemory(int16_t page);
const uint8_t* PagePixels(int16_t page);
// A counter that grows whenever the page changes: the real machine shows only changed frames.
uint32_t PageVersion(int16_t page);
void MarkPageChanged(int16_t page);
// The page on the monitor; a number out of range is ignored.
int16_t VisiblePage();
void SetVisiblePage(int16_t page);
// Both pages to colour 0, page 0 on the monitor: the mode being entered.
void ClearPages();

// The 16 colours of the adapter's default palette as RGB.
extern const uint8_t EgaPalette[16][3];

// The monitor showed the 350 rows at the 4:3 shape of the screen, each pixel taller than wide. In
// a picture of `rows` rows at that shape, row y shows the page row under its middle, the
// nearest-row rule: floor((2y + 1) * 350 / (2 * rows)).
int PageRowForPictureRow(int y, int rows);

// ---- Shared by every machine: the snapshot key (platform/snapshot.cpp) ----

// The machine's print-screen, outside the program as Print Screen was on the PC: the program never
// sees the key. Each machine maps its own key or command to TakeSnapshot (the window F12 and
// Print Screen, a replay script `snapshot`). It writes what the user sees, the visual page without
// the pointer, at the window's 4:3 shape with each column twice, as the window shows it at
// horizontal scale 2 (rows by the nearest-row rule), as a PNG in the current folder (16-colour
// indexed from the window and the replay tool; the web page's browser encodes its own) named quorvantis-001.png, quorvantis-002.png, ...: the lowest number whose name is free.
// The file is made new and never replaces anything, not even a file made under its name while
// the picture was being written; the numbers end at SnapshotLastNumber.
constexpr int SnapshotColumnScale = 2;
constexpr int SnapshotWidth = ScreenWidth * SnapshotColumnScale;  // 1280
constexpr int SnapshotHeight = 960;
constexpr int SnapshotLastNumber = 999;

struct SnapshotResult {
    bool Saved = false;
    std::string Name;    // the file written
    std::string Reason;  // why nothing was written
};
// The name of snapshot number n: "quorvantis-004.png".
std::string SnapshotName(int number);
SnapshotResult TakeSnapshot();
// Writes the picture of a snapshot under a name that must be new (a taken name fails with "file
// exists"); false with the reason. The window and the replay machine encode it through libpng
// (platform/snapshot_png.cpp); the web page has the browser encode it.
bool WriteSnapshotPicture(const std::string& name, std::string& reason);
// What the window's title says after a snapshot, behind "Quorvantis: ": "saved
// quorvantis-004.png" or "could not save a picture: REASON".
std::string SnapshotMessage(const SnapshotResult& result);

// ---- Shared by every machine: the mouse driver and keyboard (platform/driver.cpp) ----

// The local clock as the PC's gave it: hundredths of a second since midnight.
uint32_t LocalTimeOfDay();

// A line on the text console (once graphics is closed): standard output, or standard error for
// the start-up failure messages.
enum class ConsoleStream { Output, Error };
void PlatformConsoleLine(const std::string& line, ConsoleStream stream);

// The user asked the window to close: set by a back end, taken once by the program.
extern bool CloseRequested;
// True once when the user asked the window to close since the last call.
bool PlatformTakeCloseRequest();

// The mouse driver. The pointer is shown only when HideCounter is at its maximum 0; the reset
// leaves it at -1. Ranges are inclusive.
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

// The keyboard buffer of PC key codes.
extern std::deque<uint8_t> KeyBuffer;

// What the user sees: the visual page with the driver's arrow when it is shown on that page.
// out holds ScreenWidth x ScreenHeight colour indices.
void ComposeScreen(uint8_t* out);

// What the user sees in a frame, short of its pixels: the visual page at a version, and the
// driver's arrow when it is shown on that page, at its place. A machine presents a frame only when
// this changed since the one it presented last (Valid false: none yet, or the display was redrawn).
struct ShownFrame {
    bool Valid = false;
    int16_t VisualPage = 0;
    uint32_t Version = 0;
    bool Pointer = false;
    int16_t X = 0, Y = 0;
};
ShownFrame CurrentFrame();
bool FrameChangedSince(const ShownFrame& shown);

// The keyboard and speaker as the program calls them.
inline bool KeyPressed() {
    return PlatformKeyWaiting();
}
inline uint8_t ReadKey() {
    return PlatformReadKey();
}
inline void Sound(uint16_t hertz) {
    PlatformSound(hertz);
}
inline void NoSound() {
    PlatformNoSound();
}
inline void Delay(uint16_t milliseconds) {
    PlatformDelay(milliseconds);
}
