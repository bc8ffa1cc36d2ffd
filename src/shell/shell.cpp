// The application shell: start-up checks, the screen geometry, the work screen, the main event
// loop with its tool and command dispatch, shutdown and the exit notice.
#include "shell/shell.h"

#include <signal.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "files/help_viewer.h"
#include "files/rescue.h"
#include "files/save_load.h"
#include "gfx/graph.h"
#include "platform/driver.h"
#include "platform/machine.h"
#include "state/program_end.h"
#include "state/screen_setup.h"
#include "state/state.h"
#include "stereo/random.h"
#include "stereo/result_view.h"
#include "tools/tools.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/frames.h"
#include "widgets/icons.h"

// The status-line instruction when the current tool changes, keyed by CurrentTool 1..10.
static const char* const ToolHint[LastTool + 1] = {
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

// Settings of the exit notice.
static const char* const ContactAddress = "quorvantis@example.org";
static const char* const PostalStreetLine = "17 Nowhere Lane";
static const char* const PostalCityLine = "Imaginary Falls, ZZ 00000";

static void WriteErrorLines(std::initializer_list<const char*> lines) {
    for (const char* line : lines) PlatformConsoleLine(line, ConsoleStream::Error);
}

void StartGraphics() {
    if (!EnterProgramGraphics()) {
        // Graphics mode was never entered, so there is nothing to close.
        WriteErrorLines({"Sorry, you must have at least EGA level graphics", "to use Quorvantis."});
        EndProgram(1);
    }
}

// The canvas, black in its sunken frame just outside it.
static void DrawCanvas() {
    DrawBevelFrame(static_cast<int16_t>(Canvas.X1 - 2), static_cast<int16_t>(Canvas.Y1 - 2),
                   static_cast<int16_t>(Canvas.X2 + 2), static_cast<int16_t>(Canvas.Y2 + 2), 1, 0,
                   1);
}

void DrawWorkScreen() {
    FillScreen(1);
    FrameCornerColor = 1;  // the outer frame corners blend into the blue screen
    DrawDoubleFrame(6, 6, GetMaxX() - 6, GetMaxY() - 6, 15);
    DrawDoubleFrame(25, 307, 612, GetMaxY() - 18, 15);

    // Title and credit read upwards from the level of the command row's top edge.
    const int16_t commandBottom = ButtonTable[NewButton].Y2;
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
    PlaceLetterButtons();

    // From here on every text position is the top-left corner of the text.
    SetTextJustify(LeftText, TopText);

    DrawCanvas();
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
    if (CurrentTool <= LastTool) {
        HideMouse();
        DrawButton(CurrentTool, Raised);
        ShowMouse();
    }
    CurrentTool = QuitButton;
    RunCommand();
}

void MainLoop() {
    QuitRequested = false;
    CurrentTool = ScribbleTool;
    CurrentColor = 15;
    HideMouse();
    DrawButton(ScribbleTool, Selected);
    DrawButton(static_cast<int16_t>(CurrentColor + ColorButtonOffset), Selected);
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
            else if (CurrentTool >= NewButton)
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
    if (b >= FirstColorButton && b <= LastColorButton)
        DrawButton(static_cast<int16_t>(CurrentColor + ColorButtonOffset), Raised);
    if (b <= LastTool) {
        DrawButton(CurrentTool, Raised);
        CurrentTool = b;
    } else if (b <= LastColorButton) {
        CurrentColor = static_cast<int16_t>(b - ColorButtonOffset);
    } else if (CurrentTool <= LastTool) {
        // A command: the tool button loses its selection; the command reselects Scribble.
        DrawButton(CurrentTool, Raised);
    }

    DrawButton(b, Pressed);
    ShowMouse();
    WaitRelease();
    HideMouse();
    if (b >= NewButton) {
        DrawButton(b, Raised);
        CurrentTool = b;
    } else {
        DrawButton(b, Selected);
    }
    if (CurrentTool != oldTool && CurrentTool <= LastTool) ShowStatus(ToolHint[CurrentTool]);
    ShowMouse();
}

void RunCommand() {
    switch (CurrentTool) {
        case NewButton:
            ClearConfirmed = false;
            ConfirmNew();
            if (ClearConfirmed) {
                HideMouse();
                DrawCanvas();
                ShowMouse();
            }
            break;
        case SaveButton:
            SaveDrawing();
            break;
        case LoadButton:
            LoadDrawing();
            break;
        case ProcessButton:
            RunResultView();
            break;
        case HelpButton:
            ShowHelp();
            break;
        case QuitButton:
            QuitRequested = false;
            ConfirmQuit();
            if (QuitRequested) {
                CloseGraph();
                ShowExitNotice();
                EndProgram(0);
            }
            break;
        case SmallerLettersButton:
            if (--LetterSize < 1) LetterSize = 1;
            DrawLetterBox();
            break;
        case LargerLettersButton:
            if (++LetterSize > 8) LetterSize = 8;
            DrawLetterBox();
            break;
        default:
            break;
    }
    // After every command Scribble is the tool again; the status line keeps what the command
    // left there.
    CurrentTool = ScribbleTool;
    HideMouse();
    DrawButton(ScribbleTool, Selected);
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

void EndProgramOnSignal(int signal) {
    std::string message = std::string("quorvantis: ended by ") +
                          (signal == SIGTERM ? "TERM" : signal == SIGINT ? "INT" : "HUP");
    // After Quit, or before graphics is open, there is no drawing to keep.
    if (GraphActive()) {
        const RescueResult rescued = RescueDrawing();
        CloseGraph();
        message += ": " + RescueMessage(rescued);
    }
    PlatformConsoleLine(message, ConsoleStream::Error);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    raise(signal);
    std::_Exit(128 + signal);
}
