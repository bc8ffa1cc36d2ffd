// The machine's resident parts every machine shares: the mouse driver's state and functions, the
// keyboard buffer, and the picture the user sees (the visual page with the driver's arrow).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

MouseDriverState MouseDriver;
std::deque<uint8_t> KeyBuffer;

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

ShownFrame CurrentFrame() {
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

bool FrameChangedSince(const ShownFrame& shown) {
    const ShownFrame now = CurrentFrame();
    return !shown.Valid || now.VisualPage != shown.VisualPage || now.Version != shown.Version ||
           now.Pointer != shown.Pointer || now.X != shown.X || now.Y != shown.Y;
}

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
