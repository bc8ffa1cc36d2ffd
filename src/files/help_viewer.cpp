// The Help command: the help file shown line by line on page 1, a page at a time, each page
// ended by a click.
#include "files/help_viewer.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "disk/careful_file.h"
#include "disk/data_file.h"
#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "widgets/frames.h"

// A file line keeps at most this many characters; the rest of the line is dropped.
static constexpr size_t MaxLineLength = 255;

static const char* const ContinuePrompt = "Click mouse button to continue...";

enum class LineRead { Line, End, Failed };

// Reads one text line (ended by LF, or CR LF as a file from a DOS disk has it) into line, at
// most MaxLineLength characters of it. End when nothing is left to read.
static LineRead ReadHelpLine(FILE* file, std::string& line) {
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF) return std::ferror(file) ? LineRead::Failed : LineRead::End;
    size_t length = 0;
    int last = EOF;
    while (c != EOF && c != '\n') {
        if (line.size() <= MaxLineLength) line.push_back(static_cast<char>(c));
        ++length;
        last = c;
        c = std::fgetc(file);
    }
    if (std::ferror(file)) return LineRead::Failed;
    if (last == '\r' && length == line.size()) line.pop_back();
    if (line.size() > MaxLineLength) line.resize(MaxLineLength);
    return LineRead::Line;
}

static void ShowMissingMessage() {
    OutTextXY(16, 10, "Sorry, help file QUORVANT.HLP is missing!");
}

// Draws the file's lines page by page. A file that cannot be opened, or fails before its first
// line, is reported as missing; one that fails later ends at the line reached. Either way the
// viewer goes on to its final prompt and closes normally.
static void ShowHelpLines(int16_t x, int16_t& y) {
    int fd = -1;
    std::string reason;
    FILE* file = nullptr;
    if (OpenInputFile(ProgramDataFile(HelpFile), FileKinds::OrdinaryOnly, fd, reason) ==
        InputResult::Ok) {
        file = fdopen(fd, "r");
        if (file == nullptr) close(fd);
    }
    if (file == nullptr) {
        ShowMissingMessage();
        return;
    }
    std::string line;
    LineRead read = ReadHelpLine(file, line);
    if (read == LineRead::Failed) ShowMissingMessage();
    for (; read == LineRead::Line; read = ReadHelpLine(file, line)) {
        OutTextXY(x, y, line);
        y = static_cast<int16_t>(y + 10);
        if (y > GetMaxY() - 40) {
            OutTextXY(x, static_cast<int16_t>(GetMaxY() - 20), ContinuePrompt);
            WaitClick();
            Bar(9, 9, static_cast<int16_t>(GetMaxX() - 9), static_cast<int16_t>(GetMaxY() - 9));
            y = 20;
        }
    }
    std::fclose(file);
}

void ShowHelp() {
    HideMouse();
    // Sets the text style and the white of the help text too.
    ShowStatus("Loading help file...");
    SetActivePage(1);
    SetFillStyle(SolidFill, 2);
    Bar(0, 0, GetMaxX(), GetMaxY());
    DrawDoubleFrame(6, 6, static_cast<int16_t>(GetMaxX() - 6), static_cast<int16_t>(GetMaxY() - 6),
                    15);
    SetVisualPage(1);

    const int16_t x = 16;
    int16_t y = 10;
    ShowHelpLines(x, y);

    OutTextXY(x, static_cast<int16_t>(GetMaxY() - 20), ContinuePrompt);
    WaitClick();
    SetActivePage(0);
    ClearStatusLine();
    SetVisualPage(0);
    ShowMouse();
}
