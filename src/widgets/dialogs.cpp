// The confirmation dialog ("Are you sure?") and the file dialog. Each saves the screen under its
// box before drawing and puts it back when closed, so the work screen needs no redraw.
#include "widgets/dialogs.h"

#include "mouse/mouse.h"
#include "state/state.h"
#include "widgets/frames.h"
#include "widgets/line_editor.h"

ImageBlock SaveUnder;
int16_t SaveUnderX = 0, SaveUnderY = 0;
const char* const FileButtonLabels[4] = {"", "Name", "Do It", "Abort"};

void ClaimSaveUnder(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    SaveUnder.assign(ImageSize(x1, y1, x2, y2), 0);
    SaveUnderX = x1;
    SaveUnderY = y1;
}

void ReleaseSaveUnder() {
    ImageBlock().swap(SaveUnder);  // frees the buffer
}

// The steps both dialogs open with: save the screen under the box, fill it, frame it and write
// the question or title centred for 8-pixel characters.
static void OpenDialogBox(const BoxRect& box, int16_t color, const std::string& text) {
    HideMouse();
    ClaimSaveUnder(box.X1, box.Y1, box.X2, box.Y2);
    GetImage(box.X1, box.Y1, box.X2, box.Y2, SaveUnder);
    SetFillStyle(SolidFill, color);
    Bar(box.X1, box.Y1, box.X2, box.Y2);
    DrawDoubleFrame(box.X1, box.Y1, box.X2, box.Y2, 15);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(15);
    OutTextXY(static_cast<int16_t>(DialogMidX - 4 * static_cast<int>(text.size())), box.Y1 + 20,
              text);
}

static void CloseDialogBox(const BoxRect& box) {
    HideMouse();
    PutImage(box.X1, box.Y1, SaveUnder, CopyPut);
    ReleaseSaveUnder();
    ShowMouse();
}

// The answer was given on this push button: it goes down until the mouse button is released.
static void PressFeedback(int16_t x, int16_t y, int16_t n, const std::string& label) {
    HideMouse();
    DrawPushButton(x, y, n, 2, label);
    ShowMouse();
    WaitRelease();
    HideMouse();
    DrawPushButton(x, y, n, 1, label);
    ShowMouse();
}

void OpenConfirmDialog(int16_t color, const std::string& question) {
    OpenDialogBox(ConfirmBox, color, question);
    DrawPushButton(YesX, YesNoY, 3, 1, "Yes");
    DrawPushButton(NoX, YesNoY, 3, 1, "No");
    ShowMouse();
}

char WaitYesNo() {
    ShowMouse();
    for (;;) {
        ReadMouse(MouseState);
        if (MouseState.Buttons == 0) continue;
        const int16_t x = MouseState.X, y = MouseState.Y;
        if (!(YesNoY < y && y < YesNoY + 16)) continue;
        // The answer areas are not the button faces: Yes reaches past its face, No stops short.
        if (YesX < x && x < NoX - 20) {
            PressFeedback(YesX, YesNoY, 3, "Yes");
            return 'Y';
        }
        if (NoX < x && x < NoX + 40) {
            PressFeedback(NoX, YesNoY, 3, "No");
            return 'N';
        }
    }
}

void CloseConfirmDialog() {
    CloseDialogBox(ConfirmBox);
}

void ConfirmNew() {
    OpenConfirmDialog(12, "Are you sure?");
    if (WaitYesNo() == 'Y') ClearConfirmed = true;
    CloseConfirmDialog();
}

void ConfirmQuit() {
    OpenConfirmDialog(12, "Are you sure?");
    if (WaitYesNo() == 'Y') QuitRequested = true;
    CloseConfirmDialog();
}

// The file dialog's colour, and the most characters the name field's editor shows.
static int16_t FileDialogColor = 0;
static constexpr int16_t NameLength = 20;

// The name field: DrawingFileName in white on a black bar as long as the name.
static void DrawNameField() {
    const BoxRect& b = FileBox;
    SetFillStyle(SolidFill, 0);
    Bar(b.X1 + 20, b.Y1 + 67,
        static_cast<int16_t>(b.X1 + 20 + 8 * static_cast<int>(DrawingFileName.size())), b.Y1 + 76);
    SetColor(15);
    OutTextXY(b.X1 + 20, b.Y1 + 68, DrawingFileName);
}

void OpenFileDialog(int16_t color, const std::string& title) {
    const BoxRect& b = FileBox;
    FileDialogColor = color;
    OpenDialogBox(b, color, title);
    OutTextXY(b.X1 + 20, b.Y1 + 52, "Current filename:");
    DrawNameField();
    for (int i = 1; i <= 3; ++i) {
        const std::string label = FileButtonLabels[i];
        DrawPushButton(FileButtonX[i], FileButtonY, static_cast<int16_t>(label.size()), 1, label);
    }
    ShowMouse();
}

char RunFileDialog() {
    char answer = 0;
    bool done = false;
    ShowMouse();
    while (!done) {
        ReadMouse(MouseState);
        const int16_t x = MouseState.X, y = MouseState.Y;
        if (MouseState.Buttons > 0 && FileButtonY < y && y < FileButtonY + 16) {
            for (int i = 1; i <= 3; ++i) {
                const std::string label = FileButtonLabels[i];
                const auto n = static_cast<int16_t>(label.size());
                if (FileButtonX[i] < x && x < FileButtonX[i] + 8 * n + 14) {
                    PressFeedback(FileButtonX[i], FileButtonY, n, label);
                    answer = label[0];
                    done = true;
                }
            }
        }
        if (answer == 'N') {
            // Name: edit the file name in place; the result is taken at once.
            done = false;
            HideMouse();
            bool escaped = false;
            DrawingFileName =
                EditLine(FileBox.X1 + 20, FileBox.Y1 + 68, NameLength, DrawingFileName, &escaped);
            if (escaped) {
                // Esc drops the edit: the field shows again the name that is kept, so what the
                // user sees is what Do It uses.
                SetFillStyle(SolidFill, FileDialogColor);
                Bar(FileBox.X1 + 20, FileBox.Y1 + 67,
                    static_cast<int16_t>(FileBox.X1 + 20 + 8 * NameLength), FileBox.Y1 + 76);
                DrawNameField();
            }
            ShowMouse();
            answer = 0;
        }
    }
    return answer;
}

void CloseFileDialog() {
    CloseDialogBox(FileBox);
}
