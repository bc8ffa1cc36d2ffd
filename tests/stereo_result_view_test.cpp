// The Process command end to end: the picture in view on page 1, the click that brings up Redo and
// Return, keys taken one per pass, and the way back to an untouched work screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "shell/shell.h"
#include "stereo/random.h"
#include "stereo/stereogram.h"
#include "test_support.h"

namespace {

// The pointer line of the replay tool: X Y BUTTONS SHOWN PAGE XMIN XMAX YMIN YMAX.
struct Pointer {
    int X = 0, Y = 0, Buttons = 0, Shown = 0, Page = 0;
};

Pointer ReadPointer(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    Pointer p;
    in >> p.X >> p.Y >> p.Buttons >> p.Shown >> p.Page;
    return p;
}

bool InStatusBar(int x, int y) {
    return x >= 30 && x <= 608 && y >= 312 && y <= 328;
}

// The pictures the generator makes of this work screen's canvas from this seed, one per call, on
// a cleared page 1, as the view has it made.
std::vector<std::vector<uint8_t>> Pictures(const PageDump& workScreen, uint32_t seed, int count) {
    StartGraphicsInProcess();
    CenterX = 319;
    CenterY = 174;
    ShiftScale = 1;
    SetActivePage(0);
    for (int16_t y = 25; y <= 265; ++y)
        for (int16_t x = 208; x <= 608; ++x)
            PutPixel(x, y, static_cast<int16_t>(workScreen.At(x, y)));
    Randomize(seed);
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < count; ++i) {
        SetActivePage(1);
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
        GenerateStereogram();
        pictures.emplace_back(PagePixels(1), PagePixels(1) + 640 * 350);
    }
    CloseGraph();
    return pictures;
}

// A drawing to make the depth pass work: a white scribble and a yellow filled rectangle (tool 6),
// then Scribble again, as every command leaves it.
const std::string Drawing =
    "drag 300 100 500 200 10\n"
    "click 175 90\nclick 140 258\ndrag 250 60 450 240 4\nclick 140 62\n";

TEST(ResultView, ProcessRedoReturn) {
    TempDir dir;
    const std::string script = Drawing +
                               "move 412 287\nwait 1\ndump 0 before.dump\n"
                               "click 412 287\n"  // Process
                               "dump 1 waiting.dump\npointer waiting.ptr\n"
                               "click 60 320\n"  // the click ending Waiting, over Redo
                               "wait 1\ndump 1 active.dump\npointer active.ptr\n"
                               "click 60 320\n"  // Redo
                               "dump 1 redone.dump\npointer redone.ptr\n"
                               "click 300 200\n"
                               "click 140 320\n"  // Return
                               "wait 1\ndump 0 after.dump\npointer after.ptr\n"
                               "move 244 287\nwait 1\ndump 0 hover.dump\n";
    const ReplayRun run = RunReplay(script, {"--seed 4711"}, dir.Path);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;

    const PageDump before = ReadDump(run.Path("before.dump"));
    const std::vector<std::vector<uint8_t>> pictures = Pictures(before, 4711, 2);
    ASSERT_NE(pictures[0], pictures[1]);

    // Waiting: the finished picture of the first tile alone, the pointer hidden on page 1.
    EXPECT_EQ(ReadDump(run.Path("waiting.dump")).Pixels, pictures[0]);
    const Pointer waiting = ReadPointer(run.Path("waiting.ptr"));
    EXPECT_EQ(waiting.Shown, 0);
    EXPECT_EQ(waiting.Page, 1);

    // Active: the same picture with the two buttons below it; the click on Redo's place that
    // ended Waiting did not redo.
    const PageDump active = ReadDump(run.Path("active.dump"));
    int buttonPixels = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inButtons = y >= 312 && y <= 330 && x >= 30 && x <= 179;
            if (inButtons) {
                buttonPixels += active.At(x, y) != 0;
            } else {
                ASSERT_EQ(active.At(x, y), pictures[0][y * 640 + x]) << x << "," << y;
            }
        }
    EXPECT_GT(buttonPixels, 100);
    const Pointer shown = ReadPointer(run.Path("active.ptr"));
    EXPECT_EQ(shown.Shown, 1);
    EXPECT_EQ(shown.Page, 1);

    // Redo: a new tile for the same drawing, built and waiting with the pointer hidden again.
    EXPECT_EQ(ReadDump(run.Path("redone.dump")).Pixels, pictures[1]);
    EXPECT_EQ(ReadPointer(run.Path("redone.ptr")).Shown, 0);

    // Return: page 0 as it was (the status line aside), pointer shown on page 0, and the work
    // screen's buttons answer again.
    const PageDump after = ReadDump(run.Path("after.dump"));
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (!InStatusBar(x, y)) {
                ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << "," << y;
            }
    const Pointer back = ReadPointer(run.Path("after.ptr"));
    EXPECT_EQ(back.Shown, 1);
    EXPECT_EQ(back.Page, 0);
    EXPECT_EQ(StatusBar(ReadDump(run.Path("hover.dump"))), StatusBarShowing("Save drawing"));
}

// Keys typed before the buttons come up wait in the buffer: the first Active pass takes the 'a',
// the second the Esc, which closes the view.
TEST(ResultView, KeysWaitingFromBuildingAreReadOnePerPass) {
    TempDir dir;
    const std::string script = Drawing +
                               "wait 1\ndump 0 before.dump\n"
                               "click 412 287\n"
                               "key 97\nkey 27\n"  // taken by the reads of the Waiting click
                               "dump 1 waiting.dump\n"
                               "click 300 200\n"
                               "wait 1\n"                     // first pass: 'a'
                               "pointer pass2.ptr\nwait 1\n"  // second pass: Esc
                               "pointer after.ptr\nwait 1\ndump 0 after.dump\n";
    const ReplayRun run = RunReplay(script, {"--seed 5"}, dir.Path);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump before = ReadDump(run.Path("before.dump"));
    EXPECT_EQ(ReadDump(run.Path("waiting.dump")).Pixels, Pictures(before, 5, 1)[0]);
    const Pointer pass2 = ReadPointer(run.Path("pass2.ptr"));
    EXPECT_EQ(pass2.Page, 1);  // still in the view after the 'a'
    EXPECT_EQ(pass2.Shown, 1);
    const Pointer after = ReadPointer(run.Path("after.ptr"));
    EXPECT_EQ(after.Page, 0);
    EXPECT_EQ(after.Shown, 1);
    const PageDump back = ReadDump(run.Path("after.dump"));
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (!InStatusBar(x, y)) {
                ASSERT_EQ(back.At(x, y), before.At(x, y)) << x << "," << y;
            }
}

}  // namespace
