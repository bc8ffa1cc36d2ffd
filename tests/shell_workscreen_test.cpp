// The work screen at start and the main loop driven through the replay tool: hover texts, tool
// and colour selection, edge lines of buttons, the letter-size arrows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gfx/graph.h"
#include "platform/replay/replay.h"
#include "shell/shell.h"
#include "test_support.h"
#include "widgets/buttons.h"
#include "widgets/frames.h"
#include "widgets/icons.h"

namespace {

// Draws reference pictures in this process with the program's own widgets (icons loaded from the
// built icon file), to compare with what the replayed program left on its page.
class WorkScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        const std::string dir = MakeTempDir();
        const auto old = std::filesystem::current_path();
        std::filesystem::copy_file(std::string(QUORVANTIS_DATA_DIR) + "/quorvant.dat",
                                   dir + "/quorvant.dat");
        std::filesystem::current_path(dir);
        LoadIcons();
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
        LetterButtonsY = 103;
        LetterBox = {25, 99, 25, 89};
        InitButtonTable();
    }
    void TearDown() override {
        LetterSize = 4;
        if (GraphActive()) CloseGraph();
    }
    static bool SameRegion(const PageDump& dump, int x1, int y1, int x2, int y2) {
        const uint8_t* page = PagePixels(0);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (dump.At(x, y) != page[y * 640 + x]) return false;
        return true;
    }
    // The status bar of the dump shows exactly this text.
    static bool StatusShows(const PageDump& dump, const std::string& text) {
        ShowStatus(text);
        return SameRegion(dump, 30, 312, 608, 328);
    }
    // Button k of the dump is drawn in this state.
    static bool ButtonIs(const PageDump& dump, int16_t k, ButtonState state) {
        DrawButton(k, state);
        const ButtonRecord& b = ButtonTable[k];
        return SameRegion(dump, b.X1, b.Y1, b.X2 + 1, b.Y2 + 2);
    }
};

// The pictures of data/icons.txt, decoded here independently of icongen.
std::vector<std::vector<std::string>> IconRows() {
    std::ifstream in(std::string(QUORVANTIS_SOURCE_DIR) + "/data/icons.txt");
    std::vector<std::vector<std::string>> icons;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("icon", 0) == 0)
            icons.emplace_back();
        else
            icons.back().push_back(line);
    }
    return icons;
}

TEST_F(WorkScreenTest, StartScreen) {
    const ReplayRun run = RunReplay("dump 0 start.dump\npointer start.ptr\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump d = ReadDump(run.Path("start.dump"));

    const struct {
        int x, y, c;
        const char* what;
    } px[] = {
        {0, 0, 1, "blue screen"},
        {5, 5, 1, "outside the border"},
        {6, 6, 1, "border corner"},
        {7, 6, 15, "border"},
        {7, 7, 15, "border inner line"},
        {8, 8, 15, "border inner corner"},
        {9, 9, 1, "inside the border"},
        {633, 343, 1, "border corner"},
        {632, 343, 15, "border"},
        {25, 307, 1, "status frame corner"},
        {26, 307, 15, "status frame"},
        {27, 309, 15, "status frame inner corner"},
        {612, 331, 1, "status frame corner"},
        {611, 330, 15, "status frame"},
        {25, 143, 1, "title frame corner"},
        {26, 143, 15, "title frame"},
        {91, 295, 1, "title frame corner"},
        {89, 293, 15, "title frame inner corner"},
        {25, 25, 1, "letter box corner"},
        {99, 89, 1, "letter box corner"},
        {98, 88, 15, "letter box"},
        {205, 22, 8, "canvas bevel top"},
        {204, 21, 8, "canvas bevel top"},
        {205, 150, 8, "canvas bevel left"},
        {400, 268, 9, "canvas bevel bottom"},
        {612, 150, 9, "canvas bevel right"},
        {611, 22, 1, "canvas corner step"},
        {612, 21, 1, "canvas corner step"},
        {205, 268, 1, "canvas corner step"},
        {204, 269, 1, "canvas corner step"},
        {206, 23, 0, "canvas"},
        {610, 267, 0, "canvas"},
        {170, 170, 9, "light blue swatch"},
        {169, 169, 7, "no outline when raised"},
        {134, 170, 0, "black swatch of button 11"},
        {169, 253, 0, "white swatch outlined"},
        {35, 110, 7, "letter-size arrow face"},
    };
    for (const auto& p : px) EXPECT_EQ(d.At(p.x, p.y), p.c) << p.what << " " << p.x << "," << p.y;

    EXPECT_TRUE(StatusShows(d, ""));
    for (int16_t k = 1; k <= 26; ++k)
        EXPECT_TRUE(ButtonIs(d, k, k == 3 || k == 18 ? Selected : Raised)) << "button " << k;

    // The icons on the buttons are the pictures of the icon text: raised for tools 1, 2, 4..10,
    // pressed for the selected Scribble.
    const auto icons = IconRows();
    ASSERT_EQ(icons.size(), 20u);
    for (int k = 1; k <= 10; ++k) {
        const auto& rows = icons[k == 3 ? 12 : k - 1];
        const ButtonRecord& b = ButtonTable[k];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(d.At(b.X1 + 2 + x, b.Y1 + 2 + y), std::stoi(rows[y].substr(x, 1), 0, 16))
                    << "icon of button " << k << " at " << x << "," << y;
    }

    // The title reads upwards inside its frame, from row 279 in columns 30..53, the credit to its
    // right from column 65; nothing but frame, title and credit in the frame.
    int title = 0, credit = 0;
    for (int y = 145; y <= 293; ++y)
        for (int x = 27; x <= 89; ++x) {
            const int c = d.At(x, y);
            ASSERT_TRUE(c == 1 || c == 15) << x << "," << y;
            if (c == 15 && !(x == 27 && y == 145) && !(x == 89 && y == 145) &&
                !(x == 27 && y == 293) && !(x == 89 && y == 293)) {
                EXPECT_LE(y, 279) << x << "," << y;
                EXPECT_GE(y, 279 - 124) << x << "," << y;
                if (x >= 30 && x <= 53) ++title;
                if (x >= 65 && x <= 80) ++credit;
                EXPECT_TRUE((x >= 30 && x <= 53) || (x >= 65 && x <= 80)) << x << "," << y;
            }
        }
    EXPECT_GT(title, 200);
    EXPECT_GT(credit, 50);

    // The sample letter at size 4, and the pointer shown with the whole screen as its range.
    LetterSize = 4;
    DrawLetterBox();
    EXPECT_TRUE(SameRegion(d, 28, 28, 96, 86));
    std::ifstream ptr(run.Path("start.ptr"));
    int x, y, buttons, shown, page, xmin, xmax, ymin, ymax;
    ptr >> x >> y >> buttons >> shown >> page >> xmin >> xmax >> ymin >> ymax;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(xmax, 639);
    EXPECT_EQ(ymax, 349);
}

TEST_F(WorkScreenTest, HoverSelectionAndEdges) {
    const ReplayRun run = RunReplay(
        "move 175 60\ndump 0 hover.dump\n"
        "click 175 60\ndump 0 hint.dump\n"
        "move 176 61\ndump 0 within.dump\n"
        "move 157 60\ndump 0 off.dump\n"
        "click 139 230\ndump 0 colour.dump\n"
        "move 128 30\ndump 0 edge.dump\n"
        "click 128 30\ndump 0 edgepress.dump\n"
        "click 175 60\ndump 0 again.dump\n"
        "click 175 35\ndump 0 eraser.dump\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;

    const PageDump hover = ReadDump(run.Path("hover.dump"));
    EXPECT_TRUE(StatusShows(hover, "Draw line"));
    EXPECT_TRUE(ButtonIs(hover, 3, Selected));

    const PageDump hint = ReadDump(run.Path("hint.dump"));
    EXPECT_TRUE(StatusShows(hint, "Click where one endpoint should be and drag to other point."));
    EXPECT_TRUE(ButtonIs(hint, 3, Raised));
    EXPECT_TRUE(ButtonIs(hint, 4, Selected));

    // Moving within the button writes nothing: the hint stays.
    EXPECT_TRUE(StatusShows(ReadDump(run.Path("within.dump")),
                            "Click where one endpoint should be and drag to other point."));
    EXPECT_TRUE(StatusShows(ReadDump(run.Path("off.dump")), ""));

    // A colour press keeps the tool and writes no hint.
    const PageDump colour = ReadDump(run.Path("colour.dump"));
    EXPECT_TRUE(StatusShows(colour, "Select red"));
    EXPECT_TRUE(ButtonIs(colour, 4, Selected));
    EXPECT_TRUE(ButtonIs(colour, 15, Selected));
    EXPECT_TRUE(ButtonIs(colour, 18, Raised));

    // The edge line of button 1 is outside it: no hover text, and a press selects nothing.
    EXPECT_TRUE(StatusShows(ReadDump(run.Path("edge.dump")), ""));
    const PageDump edge = ReadDump(run.Path("edgepress.dump"));
    EXPECT_TRUE(ButtonIs(edge, 1, Raised));
    EXPECT_TRUE(ButtonIs(edge, 4, Selected));
    EXPECT_TRUE(StatusShows(edge, ""));

    // Selecting the current tool again writes no hint; another tool writes its own.
    const PageDump again = ReadDump(run.Path("again.dump"));
    EXPECT_TRUE(StatusShows(again, "Draw line"));
    EXPECT_TRUE(ButtonIs(again, 4, Selected));
    const PageDump eraser = ReadDump(run.Path("eraser.dump"));
    EXPECT_TRUE(StatusShows(eraser, "Click and hold to use eraser."));
    EXPECT_TRUE(ButtonIs(eraser, 2, Selected));
    EXPECT_TRUE(ButtonIs(eraser, 4, Raised));
}

TEST_F(WorkScreenTest, LetterSizeArrowsClampAndReselectScribble) {
    const ReplayRun run = RunReplay(
        "click 175 60\n"
        "click 44 111\nclick 44 111\nclick 44 111\nclick 44 111\ndump 0 one.dump\n"
        "click 84 111\ndump 0 two.dump\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump one = ReadDump(run.Path("one.dump"));
    LetterSize = 1;
    DrawLetterBox();
    EXPECT_TRUE(SameRegion(one, 28, 28, 96, 86));
    EXPECT_TRUE(ButtonIs(one, 3, Selected));
    EXPECT_TRUE(ButtonIs(one, 4, Raised));
    EXPECT_TRUE(ButtonIs(one, 25, Raised));
    EXPECT_TRUE(StatusShows(one, "Decrease letter size"));
    const PageDump two = ReadDump(run.Path("two.dump"));
    LetterSize = 2;
    DrawLetterBox();
    EXPECT_TRUE(SameRegion(two, 28, 28, 96, 86));
    EXPECT_TRUE(StatusShows(two, "Increase letter size"));
}

TEST_F(WorkScreenTest, PressOnTheCanvasEdgeRunsNoTool) {
    // Scribble on the first column and row of the canvas draws nothing: InCanvas is strict.
    const ReplayRun run = RunReplay(
        "drag 208 100 208 150 5\ndrag 250 25 300 25 5\ndump 0 edge.dump\n"
        "drag 250 100 300 150 5\ndump 0 drawn.dump\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump edge = ReadDump(run.Path("edge.dump"));
    const PageDump drawn = ReadDump(run.Path("drawn.dump"));
    int edgeLit = 0, drawnLit = 0;
    for (int y = 23; y <= 267; ++y)
        for (int x = 206; x <= 610; ++x) {
            edgeLit += edge.At(x, y) != 0;
            drawnLit += drawn.At(x, y) != 0;
        }
    EXPECT_EQ(edgeLit, 0);
    EXPECT_GT(drawnLit, 0);
}

}  // namespace
