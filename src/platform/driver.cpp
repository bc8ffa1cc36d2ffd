// The machine's resident parts every machine shares: the mouse driver's state and functions, the
// keyboard buffer, the input pump over the machine's hooks, and the picture the user sees (the
// visual page with the driver's arrow).
#include "platform/driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <signal.h>

#include "platform/adapter.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

MouseDriverState MouseDriver;
std::deque<uint8_t> KeyBuffer;
// The front of the buffer is the scan code of an extended key whose 0 was read already: the rest
// of a keystroke that no longer takes a place.
static bool ScanCodeLeft = false;

int KeyStrokesWaiting() {
    size_t at = ScanCodeLeft && !KeyBuffer.empty() ? 1 : 0;
    int strokes = 0;
    for (; at < KeyBuffer.size(); ++strokes)
        at += KeyBuffer[at] == ExtendedKey && at + 1 < KeyBuffer.size() ? 2 : 1;
    return strokes;
}

void DriverKeysTyped(const uint8_t* codes, size_t count) {
    for (size_t at = 0; at < count;) {
        const size_t length = codes[at] == ExtendedKey && at + 1 < count ? 2 : 1;
        if (KeyStrokesWaiting() < KeyBufferKeystrokes) {
            KeyBuffer.insert(KeyBuffer.end(), codes + at, codes + at + length);
        } else {
            PlatformSound(KeyBufferFullHz);
            PlatformDelay(KeyBufferFullMs);
            PlatformNoSound();
        }
        at += length;
    }
}

static int16_t ClampTo(int value, int16_t low, int16_t high) {
    return static_cast<int16_t>(std::clamp(value, static_cast<int>(low), static_cast<int>(high)));
}

bool DriverReset() {
    if (!PlatformMouseInstalled()) {
        MouseDriver.Active = false;
        return false;
    }
    // The reset starts the driver afresh: pointer hidden one step below visible, the range the
    // whole 640 x 350 screen and page 0 as its display page. The pointer stays where the device
    // put it, brought inside the new range.
    MouseDriver.Active = true;
    MouseDriver.HideCounter = -1;
    MouseDriver.XMin = 0;
    MouseDriver.XMax = ScreenWidth - 1;
    MouseDriver.YMin = 0;
    MouseDriver.YMax = ScreenHeight - 1;
    MouseDriver.Page = 0;
    MouseDriver.X = ClampTo(MouseDriver.X, MouseDriver.XMin, MouseDriver.XMax);
    MouseDriver.Y = ClampTo(MouseDriver.Y, MouseDriver.YMin, MouseDriver.YMax);
    return true;
}

void DriverShow() {
    if (!MouseDriver.Active) return;
    if (MouseDriver.HideCounter < 0) ++MouseDriver.HideCounter;
}

void DriverHide() {
    if (!MouseDriver.Active) return;
    if (MouseDriver.HideCounter > INT16_MIN) --MouseDriver.HideCounter;
}

bool DriverPointerShown() {
    return MouseDriver.Active && MouseDriver.HideCounter == 0;
}

void DriverSetPosition(int16_t x, int16_t y) {
    MouseDriver.X = ClampTo(x, MouseDriver.XMin, MouseDriver.XMax);
    MouseDriver.Y = ClampTo(y, MouseDriver.YMin, MouseDriver.YMax);
    PlatformPointerMoved();
}

// A new range for one axis: limits in either order, and a pointer outside it moved in at once.
static void SetAxisRange(int16_t a, int16_t b, int16_t& position, int16_t& low, int16_t& high) {
    low = std::min(a, b);
    high = std::max(a, b);
    const int16_t inside = ClampTo(position, low, high);
    if (inside != position) {
        position = inside;
        PlatformPointerMoved();
    }
}

void DriverSetXRange(int16_t a, int16_t b) {
    SetAxisRange(a, b, MouseDriver.X, MouseDriver.XMin, MouseDriver.XMax);
}

void DriverSetYRange(int16_t a, int16_t b) {
    SetAxisRange(a, b, MouseDriver.Y, MouseDriver.YMin, MouseDriver.YMax);
}

void DriverSetPage(int16_t page) {
    MouseDriver.Page = page;
}

void DriverSetTextCursor(int16_t kind, int16_t start, int16_t stop) {
    MouseDriver.TextCursorKind = kind;
    MouseDriver.TextCursorStart = start;
    MouseDriver.TextCursorStop = stop;
}

void DriverDeviceMove(int x, int y) {
    MouseDriver.X = ClampTo(x, MouseDriver.XMin, MouseDriver.XMax);
    MouseDriver.Y = ClampTo(y, MouseDriver.YMin, MouseDriver.YMax);
}

void DriverDeviceButtons(int16_t buttons) {
    MouseDriver.Buttons = buttons;
}

// The driver's default graphics pointer: an arrow with its hot spot at the tip (top-left), white
// inside a black outline. '#' black, 'o' white, '.' leaves the page showing through.
constexpr int ArrowWidth = 11;
constexpr int ArrowHeight = 16;
constexpr const char* Arrow[ArrowHeight] = {
    "#..........",  //
    "##.........",  //
    "#o#........",  //
    "#oo#.......",  //
    "#ooo#......",  //
    "#oooo#.....",  //
    "#ooooo#....",  //
    "#oooooo#...",  //
    "#ooooooo#..",  //
    "#oooooooo#.",  //
    "#ooooo#####",  //
    "#oo#oo#....",  //
    "#o#.#oo#...",  //
    "##..#oo#...",  //
    "#....#oo#..",  //
    ".....####..",  //
};
constexpr uint8_t ArrowOutline = 0;  // black
constexpr uint8_t ArrowFill = 15;    // white

void ComposeScreen(uint8_t* out) {
    const int16_t visual = VisiblePage();
    std::memcpy(out, PagePixels(visual), static_cast<size_t>(ScreenWidth) * ScreenHeight);
    if (!DriverPointerShown() || MouseDriver.Page != visual) return;
    for (int row = 0; row < ArrowHeight; ++row) {
        const int y = MouseDriver.Y + row;
        if (y < 0 || y >= ScreenHeight) continue;
        for (int column = 0; column < ArrowWidth; ++column) {
            const int x = MouseDriver.X + column;
            if (x < 0 || x >= ScreenWidth) continue;
            const char cell = Arrow[row][column];
            if (cell == '.') continue;
            out[static_cast<size_t>(y) * ScreenWidth + x] = cell == '#' ? ArrowOutline : ArrowFill;
        }
    }
}

// ---- The pump ----

// How long a read of the mouse that finds no input waits for the next event; once a wait has found
// nothing, the next ones may sleep longer (any event still ends them at once, and a frame the
// program drew is presented before each wait); and how often a frame is presented at most while
// input keeps coming (about one display refresh).
constexpr int IdleWaitMs = 10;
constexpr int RestingWaitMs = 50;
constexpr auto BusyFrame = std::chrono::milliseconds(16);

using PumpClock = std::chrono::steady_clock;

// What the user sees in a frame, short of its pixels: the visual page at a version, and the
// driver's arrow when it is shown on that page, at its place. A frame is presented only when this
// changed since the one presented last (Valid false: none yet, or the display lost it).
namespace {
struct ShownFrame {
    bool Valid = false;
    int16_t VisualPage = 0;
    uint32_t Version = 0;
    bool Pointer = false;
    int16_t X = 0, Y = 0;
};
}  // namespace

static ShownFrame Shown;
static PumpClock::time_point LastPresent;
// The last time the machine had the time to itself: a wait, a delay, a frame presented while busy.
static PumpClock::time_point LastGiveWay;
static bool LastPollIdle = false;  // the last read of the mouse waited and nothing came

static ShownFrame CurrentFrame() {
    ShownFrame frame;
    frame.Valid = true;
    frame.VisualPage = VisiblePage();
    frame.Version = PageVersion(frame.VisualPage);
    frame.Pointer = DriverPointerShown() && MouseDriver.Page == frame.VisualPage;
    if (frame.Pointer) {
        frame.X = MouseDriver.X;
        frame.Y = MouseDriver.Y;
    }
    return frame;
}

static bool FrameChanged() {
    const ShownFrame now = CurrentFrame();
    return !Shown.Valid || now.VisualPage != Shown.VisualPage || now.Version != Shown.Version ||
           now.Pointer != Shown.Pointer || now.X != Shown.X || now.Y != Shown.Y;
}

void ForgetShownFrame() {
    Shown.Valid = false;
}

static void PresentFrame() {
    const ShownFrame frame = CurrentFrame();
    PlatformShowFrame();
    Shown = frame;
    LastPresent = PumpClock::now();
}

// Before the machine waits: what changed is shown.
static void PresentIfChanged() {
    if (PlatformInputOpen() && FrameChanged()) PresentFrame();
}

static void GiveWay() {
    PlatformGiveWay();
    LastGiveWay = PumpClock::now();
}

void PresentFrameIfDue() {
    if (PlatformInputOpen() && PumpClock::now() - LastPresent >= BusyFrame && FrameChanged()) {
        PresentFrame();
        GiveWay();
    }
}

static MachineInput WaitForInput(int milliseconds) {
    const MachineInput arrived = PlatformWaitForInput(milliseconds);
    LastGiveWay = PumpClock::now();
    return arrived;
}

// ---- Told to end from outside ----

void (*EndOnSignal)(int signal) = nullptr;
static volatile sig_atomic_t EndSignal = 0;

static void NoteEndSignal(int signal) {
    EndSignal = signal;
}

void CatchEndSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        // One the process was started to ignore (nohup) stays ignored.
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        struct sigaction note {};
        note.sa_handler = NoteEndSignal;
        note.sa_flags = SA_RESTART;
        sigemptyset(&note.sa_mask);
        sigaction(signal, &note, nullptr);
    }
}

int EndSignalNoted() {
    return EndSignal;
}

// At every look at the input: a signal noted is handed on once, at a moment when the program only
// waits.
static void HandOnEndSignal() {
    const int signal = EndSignal;
    if (signal == 0 || EndOnSignal == nullptr) return;
    EndSignal = 0;
    EndOnSignal(signal);
}

void PlatformPollMouse() {
    HandOnEndSignal();
    if (!PlatformInputOpen()) return;
    PlatformGatherInput();
    // Everything queued up to and including the next mouse event, so that every reported
    // position reaches some read of the mouse.
    for (MachineInput taken;
         (taken = PlatformTakeInput(InputChoice::Next)) != MachineInput::None;) {
        if (taken == MachineInput::Mouse) {
            LastPollIdle = false;
            PresentFrameIfDue();
            return;
        }
    }
    // Nothing waiting: show what changed, then wait for the next event or a short while.
    PresentIfChanged();
    LastPollIdle = WaitForInput(LastPollIdle ? RestingWaitMs : IdleWaitMs) == MachineInput::None;
}

bool PlatformKeyWaiting() {
    HandOnEndSignal();
    if (!KeyBuffer.empty()) return true;
    if (!PlatformInputOpen()) return false;
    PlatformGatherInput();
    // The events before the next mouse event, in order; mouse events stay queued for the reads
    // of the mouse. Then keys typed behind mouse motion that no read has taken yet.
    while (PlatformTakeInput(InputChoice::NextUnlessMouse) != MachineInput::None) {
    }
    while (KeyBuffer.empty() && PlatformTakeInput(InputChoice::FirstKey) != MachineInput::None) {
    }
    PresentFrameIfDue();
    // A loop that only asks for keys still lets the machine take them in.
    if (KeyBuffer.empty() && PumpClock::now() - LastGiveWay >= BusyFrame) GiveWay();
    return !KeyBuffer.empty();
}

uint8_t PlatformReadKey() {
    // Without input there is no keyboard: Esc ends any key loop instead of hanging.
    if (KeyBuffer.empty() && !PlatformInputOpen()) return EscKey;
    while (KeyBuffer.empty()) {
        HandOnEndSignal();
        PlatformGatherInput();
        if (PlatformTakeInput(InputChoice::Next) != MachineInput::None) {
            // The mouse keeps moving the pointer while the program waits for a key.
            PresentFrameIfDue();
            continue;
        }
        PresentIfChanged();
        // Nothing else happens until a key comes, so the wait may be long.
        WaitForInput(RestingWaitMs);
    }
    const uint8_t code = KeyBuffer.front();
    KeyBuffer.pop_front();
    ScanCodeLeft = !ScanCodeLeft && code == ExtendedKey && !KeyBuffer.empty();
    return code;
}

// ---- The speaker as the program calls it ----

void Sound(uint16_t hertz) {
    PlatformSound(hertz);
}

void NoSound() {
    PlatformNoSound();
}

void Delay(uint16_t milliseconds) {
    PlatformDelay(milliseconds);
    LastGiveWay = PumpClock::now();
}

// ---- The console, the close request and the clock ----

void PlatformConsoleLine(const std::string& line, ConsoleStream stream) {
    std::FILE* file = stream == ConsoleStream::Error ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

bool CloseRequested = false;

bool PlatformTakeCloseRequest() {
    const bool requested = CloseRequested;
    CloseRequested = false;
    return requested;
}

uint32_t LocalTimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = now.time_since_epoch();
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000 / 10;
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
                                 hundredths);
}
