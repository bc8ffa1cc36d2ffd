// The help viewer end to end: pages of 30 and then 29 lines on green, the prompt and the clicks
// between pages, the missing or unreadable file, and the way back to the work screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "test_support.h"
#include "widgets/buttons.h"
#include "widgets/frames.h"

namespace fs = std::filesystem;

namespace {

const char* const Prompt = "Click mouse button to continue...";

// A help page as the layout gives it: green inside a white double frame, the lines from firstY
// every 10 pixels at x 16, the prompt at (16, 329). A later page was cleared inside the frame.
std::vector<uint8_t> HelpPage(const std::vector<std::string>& lines, int16_t firstY, bool cleared) {
    StartGraphicsInProcess();
    FrameCornerColor = 0;
    SetActivePage(1);
    SetFillStyle(SolidFill, 2);
    Bar(0, 0, 639, 349);
    DrawDoubleFrame(6, 6, 633, 343, 15);
    if (cleared) Bar(9, 9, 630, 340);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(15);
    for (size_t i = 0; i < lines.size(); ++i)
        OutTextXY(16, static_cast<int16_t>(firstY + 10 * i), lines[i]);
    OutTextXY(16, 329, Prompt);
    std::vector<uint8_t> page(PagePixels(1), PagePixels(1) + 640 * 350);
    CloseGraph();
    return page;
}

std::vector<std::string> Numbered(int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i) lines.push_back("Help line number " + std::to_string(i));
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

struct Page {
    std::vector<std::string> Lines;
    int16_t FirstY;
    bool Cleared;
};

// Runs Help with this help file (none when absent) and checks each page the viewer shows before
// the click that leaves it, then the work screen it comes back to.
void ExpectPages(const std::string* helpText, const std::vector<Page>& pages,
                 const std::string& linkTarget = "") {
    TempDir dir;
    if (helpText) WriteFileBytes(dir.Path + "/quorvant.hlp", {helpText->begin(), helpText->end()});
    if (!linkTarget.empty()) fs::create_symlink(linkTarget, dir.Path + "/quorvant.hlp");
    std::string script = "move 496 287\nwait 1\nclick 496 287\n";
    for (size_t i = 0; i < pages.size(); ++i) {
        script += "dump 1 page" + std::to_string(i) + ".dump\npointer page" + std::to_string(i) +
                  ".ptr\nclick 300 200\n";
    }
    script += "wait 1\ndump 0 work.dump\npointer work.ptr\n";
    ReplayOptions options;
    options.WithHelp = false;
    const ReplayRun run = RunReplay(script, options, dir.Path);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const PageDump shown = ReadDump(run.Path("page" + std::to_string(i) + ".dump"));
        EXPECT_TRUE(shown.Pixels == HelpPage(pages[i].Lines, pages[i].FirstY, pages[i].Cleared));
        const std::vector<uint8_t> ptr =
            ReadFileBytes(run.Path("page" + std::to_string(i) + ".ptr"));
        std::istringstream in(std::string(ptr.begin(), ptr.end()));
        int x, y, buttons, shownFlag;
        in >> x >> y >> buttons >> shownFlag;
        EXPECT_EQ(shownFlag, 0);  // hidden for the whole viewer
    }
    const std::vector<uint8_t> ptr = ReadFileBytes(run.Path("work.ptr"));
    std::istringstream in(std::string(ptr.begin(), ptr.end()));
    int x, y, buttons, shownFlag, page;
    in >> x >> y >> buttons >> shownFlag >> page;
    EXPECT_EQ(shownFlag, 1);
    EXPECT_EQ(page, 0);
    // The status line's "Loading help file..." is gone: the bar is plain blue.
    const PageDump work = ReadDump(run.Path("work.dump"));
    for (int yy = 312; yy <= 328; ++yy)
        for (int xx = 30; xx <= 608; ++xx) ASSERT_EQ(work.At(xx, yy), 1) << xx << "," << yy;
}

TEST(HelpViewer, ThirtyLinesFillTheFirstPageAndLeaveAnEmptyLastOne) {
    const std::string text = Joined(Numbered(1, 30));
    ExpectPages(&text, {{Numbered(1, 30), 10, false}, {{}, 20, true}});
}

TEST(HelpViewer, TheThirtyFirstLineStartsTheSecondPage) {
    const std::string text = Joined(Numbered(1, 31));
    ExpectPages(&text, {{Numbered(1, 30), 10, false}, {Numbered(31, 31), 20, true}});
}

TEST(HelpViewer, LaterPagesHoldTwentyNineLines) {
    const std::string text = Joined(Numbered(1, 60));
    ExpectPages(
        &text,
        {{Numbered(1, 30), 10, false}, {Numbered(31, 59), 20, true}, {Numbered(60, 60), 20, true}});
}

TEST(HelpViewer, AnEmptyFileShowsOnlyThePrompt) {
    const std::string text;
    ExpectPages(&text, {{{}, 10, false}});
}

TEST(HelpViewer, AMissingFileIsReported) {
    ExpectPages(nullptr, {{{"Sorry, help file QUORVANT.HLP is missing!"}, 10, false}});
}

// A regular file whose every read fails: the viewer still ends as for a missing file.
TEST(HelpViewer, AnUnreadableFileIsReportedAsMissing) {
    ExpectPages(nullptr, {{{"Sorry, help file QUORVANT.HLP is missing!"}, 10, false}},
                "/proc/self/mem");
}

// A long line is drawn unwrapped (the screen clips it) and its excess never spills into the next
// line; a last line without an end of line is shown; DOS line ends are not drawn.
TEST(HelpViewer, LongLinesAndLineEnds) {
    const std::string longLine(100000, 'W');
    const std::string text = longLine + "\r\nsecond\r\nlast without end";
    ExpectPages(&text, {{{longLine.substr(0, 255), "second", "last without end"}, 10, false}});
}

// The help file the program ships: every line fits inside the help page's frame (from x 16, eight
// pixels a character, to the frame's inside at 630), and the list of the ten tools reads as one
// table: each line starts with a tool's name as its button names it, in the order of the buttons,
// or continues the one above; every description, first line or not, starts in the same column.
// Its pages break between paragraphs.
TEST(ShippedHelpText, FitsThePageAndListsTheToolsInOneTable) {
    std::ifstream in(std::string(QUORVANTIS_SOURCE_DIR) + "/data/quorvant.hlp");
    ASSERT_TRUE(in) << "no data/quorvant.hlp";
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(16 + 8 * lines[i].size(), 630u) << "line " << i + 1 << ": " << lines[i];
    }
    // The viewer shows 30 lines on its first page and 29 on each after it: every page ends where
    // a paragraph does (its last line or the one after it blank), and no page is left with only
    // the closing prompt.
    for (size_t end = 30; end <= lines.size(); end += 29) {
        EXPECT_TRUE(lines[end - 1].empty() || (end < lines.size() && lines[end].empty()))
            << "a page ends inside a paragraph at line " << end << ": " << lines[end - 1];
        EXPECT_NE(end, lines.size()) << "the last page holds nothing but the prompt";
    }

    const std::string first = HoverText[1];  // Write text
    size_t at = 0;
    while (at < lines.size() && lines[at].compare(0, first.size() + 1, first + " ") != 0) ++at;
    ASSERT_LT(at, lines.size()) << "no line starts with " << first;
    const size_t column = lines[at].find_first_not_of(' ', first.size());
    int tool = 0;
    for (; at < lines.size() && !lines[at].empty(); ++at) {
        const std::string& line = lines[at];
        SCOPED_TRACE("line " + std::to_string(at + 1) + ": " + line);
        ASSERT_GT(line.size(), column);
        const bool continues = line.find_first_not_of(' ') == column;
        if (!continues) {
            ASSERT_LT(tool, 10) << "more entries than tools";
            const std::string name = HoverText[++tool];
            EXPECT_EQ(line.substr(0, name.size()), name);
            EXPECT_EQ(line.find_first_not_of(' ', name.size()), column);
        }
        EXPECT_NE(line[column], ' ');
    }
    EXPECT_EQ(tool, 10) << "not every tool is listed";
}

}  // namespace
