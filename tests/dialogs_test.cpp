// The confirmation and file dialogs through the replay tool: their answer areas, the press
// feedback, the name editor, and the screen under the box put back exactly.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

// Compares two dumps inside (or outside) a rectangle.
int Differences(const PageDump& a, const PageDump& b, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

TEST(ConfirmDialog, AnswerAreas) {
    // Clicks on the right end of the No face and on the edge rows do nothing; 306,160, right of
    // the Yes face, answers Yes.
    const ReplayRun run = RunReplay(
        "click 580 287\ndump 0 open.dump\n"
        "click 370 160\nclick 306 154\nclick 306 170\nclick 258 160\nclick 329 160\n"
        "dump 0 still.dump\n"
        "click 306 160\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_NE(run.Stdout.find("Internet email: "), std::string::npos);
    const PageDump open = ReadDump(run.Path("open.dump"));
    const PageDump still = ReadDump(run.Path("still.dump"));
    EXPECT_EQ(Differences(open, still, 0, 0, 639, 349), 0);

    // The box: light red inside a white double frame with black outer corners.
    EXPECT_EQ(open.At(195, 104), 0);
    EXPECT_EQ(open.At(443, 184), 0);
    EXPECT_EQ(open.At(196, 104), 15);
    EXPECT_EQ(open.At(196, 105), 15);
    EXPECT_EQ(open.At(197, 106), 15);
    EXPECT_EQ(open.At(198, 107), 12);
    EXPECT_EQ(open.At(300, 180), 12);
    // "Are you sure?" centred on column 319 at row 124: 13 characters from 267 to 370.
    int white = 0;
    for (int y = 124; y <= 131; ++y)
        for (int x = 198; x <= 440; ++x)
            if (open.At(x, y) == 15) {
                ++white;
                EXPECT_GE(x, 267);
                EXPECT_LE(x, 370);
            }
    EXPECT_GT(white, 50);
    // Yes at 259..304 and No at 329..374, raised, rows 154..170.
    EXPECT_EQ(open.At(259, 154), 15);
    EXPECT_EQ(open.At(304, 170), 8);
    EXPECT_EQ(open.At(329, 154), 15);
    EXPECT_EQ(open.At(374, 170), 8);
}

TEST(ConfirmDialog, DragOntoYesAnswersAtOnce) {
    const ReplayRun run =
        RunReplay("click 580 287\nmove 250 200\ndown\nmove 300 160\ndump 0 held.dump\nup\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump held = ReadDump(run.Path("held.dump"));
    // Answered before the release: Yes is drawn pressed while the button is still held.
    EXPECT_EQ(held.At(259, 154), 8);
    EXPECT_EQ(held.At(304, 170), 15);
    EXPECT_EQ(held.At(329, 154), 15);  // No stays raised
}

TEST(ConfirmDialog, QuitAnsweredNoRestoresTheScreenAndScribble) {
    // Something on the canvas under the box first, with the line tool selected.
    const ReplayRun run = RunReplay(
        "click 175 60\ndrag 220 110 430 180 10\ndrag 430 110 220 180 10\n"
        "move 580 287\ndump 0 before.dump\n"
        "click 580 287\ndump 0 open.dump\nclick 340 160\ndump 0 after.dump\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump before = ReadDump(run.Path("before.dump"));
    const PageDump open = ReadDump(run.Path("open.dump"));
    const PageDump after = ReadDump(run.Path("after.dump"));
    EXPECT_GT(Differences(before, open, 195, 104, 443, 184), 1000);
    // Under the box, canvas included, exactly as before.
    EXPECT_EQ(Differences(before, after, 195, 104, 443, 184), 0);
    // Elsewhere only the tool buttons changed: line raised, Scribble selected again.
    EXPECT_EQ(Differences(before, after, 0, 0, 639, 349),
              Differences(before, after, 128, 25, 189, 72));
    EXPECT_GT(Differences(before, after, 164, 53, 187, 72), 0);
    EXPECT_GT(Differences(before, after, 128, 53, 151, 72), 0);
    EXPECT_EQ(after.At(128, 53), 15);  // Scribble: raised bevel of the selected state
}

TEST(FileDialog, NameEditingAndAnswers) {
    // Save opens the file dialog. 258,220 (right end of the Name face) does nothing; 254,220
    // starts the editor. Enter commits the name; Abort leaves without saving.
    const ReplayRun run = RunReplay(
        "move 244 287\ndump 0 before.dump\n"
        "click 244 287\ndump 0 open.dump\n"
        "click 258 220\nclick 400 230\nclick 340 220\ndump 0 still.dump\n"
        "click 254 220\next 79\ntype x\nkey 13\ndump 0 edited.dump\n"
        "click 400 220\ndump 0 closed.dump\n"
        "click 244 287\ndump 0 reopened.dump\n"
        "click 220 220\ntype zz\nkey 27\ndump 0 escaped.dump\n"
        "click 400 220\n"
        "click 244 287\ndump 0 third.dump\nclick 400 220\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump before = ReadDump(run.Path("before.dump"));
    const PageDump open = ReadDump(run.Path("open.dump"));
    const PageDump still = ReadDump(run.Path("still.dump"));
    const PageDump edited = ReadDump(run.Path("edited.dump"));
    const PageDump closed = ReadDump(run.Path("closed.dump"));
    const PageDump reopened = ReadDump(run.Path("reopened.dump"));
    const PageDump escaped = ReadDump(run.Path("escaped.dump"));
    const PageDump third = ReadDump(run.Path("third.dump"));

    // The green box 161..477 by 104..244, the name field from (181, 171).
    EXPECT_EQ(open.At(161, 104), 0);
    EXPECT_EQ(open.At(162, 104), 15);
    EXPECT_EQ(open.At(170, 120), 2);
    EXPECT_EQ(open.At(181, 171), 0);
    EXPECT_EQ(open.At(277, 180), 0);  // 12 characters: the bar ends at 181 + 96
    EXPECT_EQ(open.At(278, 180), 2);
    EXPECT_EQ(open.At(209, 214), 15);  // Name, Do It, Abort raised
    EXPECT_EQ(open.At(281, 214), 15);
    EXPECT_EQ(open.At(363, 214), 15);
    EXPECT_EQ(Differences(open, still, 0, 0, 639, 349), 0);

    // "quorvant.sax": the field changed in its last cell and in the cell of the trailing blank
    // the cursor stood on; reopened, the dialog shows the committed name.
    EXPECT_EQ(Differences(open, edited, 161, 104, 477, 244),
              Differences(open, edited, 269, 170, 283, 180));
    EXPECT_GT(Differences(open, edited, 269, 170, 276, 180), 0);
    EXPECT_EQ(Differences(before, closed, 161, 104, 477, 244), 0);
    EXPECT_EQ(Differences(edited, reopened, 161, 104, 477, 244),
              Differences(edited, reopened, 278, 170, 283, 180));
    EXPECT_EQ(Differences(edited, reopened, 181, 170, 277, 180), 0);

    // Esc: the name is unchanged, and the field shows it again, not what was typed.
    EXPECT_EQ(Differences(reopened, escaped, 161, 104, 477, 244), 0);
    EXPECT_EQ(Differences(reopened, third, 161, 104, 477, 244), 0);
    EXPECT_FALSE(std::filesystem::exists(run.Path("quorvant.sav")));
    EXPECT_FALSE(std::filesystem::exists(run.Path("quorvant.sax")));
}

}  // namespace
