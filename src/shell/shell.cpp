// The application shell: start-up checks, the screen geometry, the work screen, the main event
// loop with its tool and command dispatch, shutdown and the exit notice.
#include "shell/shell.h"

#include <cmath>
#include <initializer_list>

#include "files/drawing_files.h"
#include "files/help_viewer.h"
#include "gfx/graph.h"
#include "platform/platform.h"
#include "stereo/random.h"
#include "stereo/result_view.h"
#include "tools/tools.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/frames.h"
#include "widgets/icons.h"

int16_t CurrentTool = 3;
int16_t CurrentColor = 15;
int16_t LetterSize = 4;
int16_t ShiftScale = 1;
std::string DrawingFileName = "quorvant.sav";
bool QuitRequested = false;
bool ClearConfirmed = false;
struct MouseState MouseState;

int16_t CenterX = 0, CenterY = 0;
BoxRect ConfirmBox;
int16_t DialogMidX = 0, YesX = 0, NoX = 0, YesNoY = 0;
BoxRect FileBox;
int16_t FileButtonX[4] = {0, 0, 0, 0};
int16_t FileButtonY = 0;
BoxRect LetterBox;

const char* const ToolHint[11] = {
    "",
    "Click where upper left corner of text should be.",
    "Click and hold to use eraser.",
    "Click and hold to draw.",
    "Click where one endpoint should be and drag to other point.",
    "Click where one corner should be and drag frame to other corner.",
    "Click where one corner should be and drag frame to other corner.",
    "Click where the circle center should be.",
    "Click where the circle center should be.",
    "Click where one corner should be and drag frame to other corner.",
    "Click on shape to fill.",
};

const char* const ContactAddress = "quorvantis@example.org";
const char* const PostalStreetLine = "17 Nowhere Lane";
const char* const PostalCityLine = "Imaginary Falls, ZZ 00000";

[[noreturn]] void EndProgram(int exitCode) {
    throw ProgramEnded(exitCode);
}

// A value of the start-up geometry: worked in real arithmetic, truncated toward zero.
static int16_t Truncated(double v) {
    return static_cast<int16_t>(std::trunc(v));
}

static void WriteErrorLines(std::initializer_list<const char*> lines) {
    for (const char* line : lines) PlatformConsoleLine(line, ConsoleStream::Error);
}

void StartGraphics() {
    bool ok = RegisterBGIdriver(EgaVgaDriver) >= 0;
    ok = ok && RegisterBGIfont(SmallFontData) >= 0;
    ok = ok && RegisterBGIfont(TriplexFontData) >= 0;
    if (ok) {
        // The adapter is not detected: the EGA driver and its high mode are asked for by number.
        int16_t driver = EGA, mode = EGAHi;
        InitGraph(driver, mode, "");
        ok = GraphResult() == grOk;
    }
    if (!ok) {
        // Graphics mode was never entered, so there is nothing to close.
        WriteErrorLines({"Sorry, you must have at least EGA level graphics", "to use Quorvantis."});
        EndProgram(1);
    }

    CenterX = Truncated(GetMaxX() / 2.0);
    CenterY = Truncated(GetMaxY() / 2.0);
    ConfirmBox = {static_cast<int16_t>(CenterX - 124), static_cast<int16_t>(CenterX + 124),
                  static_cast<int16_t>(CenterY - 70), static_cast<int16_t>(CenterY + 10)};
    DialogMidX = Truncated((ConfirmBox.X1 + ConfirmBox.X2) / 2.0);
    YesX = static_cast<int16_t>(DialogMidX - 60);
    NoX = static_cast<int16_t>(DialogMidX + 10);
    YesNoY = static_cast<int16_t>(ConfirmBox.Y2 - 30);
    FileBox = {static_cast<int16_t>(CenterX - 158), static_cast<int16_t>(CenterX + 158),
               static_cast<int16_t>(CenterY - 70), static_cast<int16_t>(CenterY + 70)};
    FileButtonX[1] = static_cast<int16_t>(DialogMidX - 110);
    FileButtonX[2] = static_cast<int16_t>(DialogMidX - 38);
    FileButtonX[3] = static_cast<int16_t>(DialogMidX + 44);
    FileButtonY = static_cast<int16_t>(FileBox.Y2 - 30);
}

void DrawWorkScreen() {
    FillScreen(1);
    FrameCornerColor = 1;  // the outer frame corners blend into the blue screen
    DrawDoubleFrame(6, 6, GetMaxX() - 6, GetMaxY() - 6, 15);
    DrawDoubleFrame(25, 307, 612, GetMaxY() - 18, 15);

    // Title and credit read upwards from the level of the command row's top edge.
    const int16_t commandBottom = ButtonTable[19].Y2;
    SetTextStyle(TriplexFont, VertDir, 3);
    SetTextJustify(LeftText, BottomText);
    OutTextXY(30, commandBottom - 16, "Quorvantis");
    const auto titleWidth = static_cast<int16_t>(TextWidth("Quorvantis"));
    const auto titleHeight = static_cast<int16_t>(TextHeight("Quorvantis"));
    const auto titleTop = static_cast<int16_t>(commandBottom - titleWidth - 10);
    const auto titleRight = static_cast<int16_t>(titleHeight + 28);

    SetTextStyle(SmallFont, VertDir, 4);
    OutTextXY(static_cast<int16_t>(titleRight + TextHeight("A") + 5), commandBottom - 16,
              "by Vellacourt");
    DrawDoubleFrame(25, titleTop - 18, titleRight + 40, commandBottom, 15);

    LetterBox = {25, static_cast<int16_t>(titleRight + 48), 25, 25 + 64};
    DrawDoubleFrame(LetterBox.X1, LetterBox.Y1, LetterBox.X2, LetterBox.Y2, 15);

    // InitButtonTable ran before the letter box was placed; the arrows go below it.
    LetterButtonsY = static_cast<int16_t>(LetterBox.Y2 + 14);
    for (int16_t k = 25; k <= 26; ++k) {
        ButtonTable[k].Y1 = LetterButtonsY;
        ButtonTable[k].Y2 = static_cast<int16_t>(LetterButtonsY + 16);
    }

    // From here on every text position is the top-left corner of the text.
    SetTextJustify(LeftText, TopText);

    DrawBevelFrame(206, 23, 610, 267, 1, 0, 1);  // the canvas, black in its sunken frame
    for (int16_t k = 1; k <= ButtonCount; ++k) DrawButton(k, Raised);
    FrameCornerColor = 0;
}

void CheckMouse() {
    MouseDriverInfo info;
    ResetMouse(info);
    if (!info.Installed) {
        CloseGraph();
        WriteErrorLines({" ", "Sorry, you must have a mouse to use Quorvantis.  If",
                         "you do have a mouse, make sure that it is connected",
                         "properly and that the mouse driver program has been", "loaded.", " "});
        EndProgram(1);
    }
    SetMouseTextCursor(1, 2, 5);
    ShowMouse();
}

// The user closed the window: the same road as a press on Quit, so nothing is lost without the
// question.
static void QuitFromWindowClose() {
    if (CurrentTool <= 10) {
        HideMouse();
        DrawButton(CurrentTool, Raised);
        ShowMouse();
    }
    CurrentTool = 24;
    RunCommand();
}

void MainLoop() {
    QuitRequested = false;
    CurrentTool = 3;
    CurrentColor = 15;
    HideMouse();
    DrawButton(3, Selected);
    DrawButton(static_cast<int16_t>(CurrentColor + 3), Selected);
    ShowMouse();

    int16_t lastX = 0, lastY = 0, lastHover = 0;
    for (;;) {
        ReadMouse(MouseState);
        // The hit test runs only when the pointer moved, and the status line is written only
        // when the button under it changed.
        if (MouseState.X != lastX || MouseState.Y != lastY) {
            const int16_t h = ButtonAt(MouseState.X, MouseState.Y);
            if (h != lastHover) {
                HideMouse();
                ShowStatus(HoverText[h]);
                ShowMouse();
            }
            lastHover = h;
        }
        if (PlatformTakeCloseRequest()) {
            QuitFromWindowClose();
        } else if (MouseState.Buttons > 0) {
            HandlePress();
            if (InCanvas(MouseState.X, MouseState.Y))
                RunTool();
            else if (CurrentTool > 18)
                RunCommand();
        }
        // Taken after the press handling: a tool run leaves the pointer where it ended.
        lastX = MouseState.X;
        lastY = MouseState.Y;
    }
}

void HandlePress() {
    const int16_t oldTool = CurrentTool;
    const int16_t b = ButtonAt(MouseState.X, MouseState.Y);
    if (b == 0) return;

    HideMouse();
    if (b >= 11 && b <= 18) DrawButton(static_cast<int16_t>(CurrentColor + 3), Raised);
    if (b <= 10) {
        DrawButton(CurrentTool, Raised);
        CurrentTool = b;
    } else if (b <= 18) {
        CurrentColor = static_cast<int16_t>(b - 3);
    } else if (CurrentTool <= 10) {
        // A command: the tool button loses its selection; the command reselects Scribble.
        DrawButton(CurrentTool, Raised);
    }

    DrawButton(b, Pressed);
    ShowMouse();
    WaitRelease();
    HideMouse();
    if (b >= 19) {
        DrawButton(b, Raised);
        CurrentTool = b;
    } else {
        DrawButton(b, Selected);
    }
    if (CurrentTool != oldTool && CurrentTool <= 10) ShowStatus(ToolHint[CurrentTool]);
    ShowMouse();
}

void RunCommand() {
    switch (CurrentTool) {
        case 19:  // New
            ClearConfirmed = false;
            ConfirmNew();
            if (ClearConfirmed) {
                HideMouse();
                DrawBevelFrame(206, 23, 610, 267, 1, 0, 1);
                ShowMouse();
            }
            break;
        case 20:
            SaveDrawing();
            break;
        case 21:
            LoadDrawing();
            break;
        case 22:
            RunResultView();
            break;
        case 23:
            ShowHelp();
            break;
        case 24:  // Quit
            QuitRequested = false;
            ConfirmQuit();
            if (QuitRequested) {
                CloseGraph();
                ShowExitNotice();
                EndProgram(0);
            }
            break;
        case 25:
            if (--LetterSize < 1) LetterSize = 1;
            DrawLetterBox();
            break;
        case 26:
            if (++LetterSize > 8) LetterSize = 8;
            DrawLetterBox();
            break;
        default:
            break;
    }
    // After every command Scribble is the tool again; the status line keeps what the command
    // left there.
    CurrentTool = 3;
    HideMouse();
    DrawButton(3, Selected);
    ShowMouse();
}

void ShowExitNotice() {
    const std::string lines[] = {
        " ",
        "   ",
        "",
        "",
        "",
        "",
        "",
        " ",
        "Vellacourt",
        PostalStreetLine,
        PostalCityLine,
        " ",
        std::string("Internet email: ") + ContactAddress,
        " ",
    };
    for (const std::string& line : lines) PlatformConsoleLine(line, ConsoleStream::Output);
}

int RunProgram() {
    try {
        Randomize(PlatformTimeOfDay());
        DrawingFileName = "quorvant.sav";
        ShiftScale = 1;
        LetterSize = 4;
        StartGraphics();
        LoadIcons();
        InitButtonTable();
        DrawWorkScreen();
        DrawLetterBox();
        CheckMouse();
        MainLoop();
    } catch (const ProgramEnded& ended) {
        return ended.ExitCode;
    }
}
