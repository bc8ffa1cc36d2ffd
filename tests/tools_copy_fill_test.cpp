// Copy-and-paste and paint fill driven through the replay tool, checked against page dumps of the
// canvas before and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// An empty rectangle in colour c, leaving the rectangle tool selected.
std::string Outline(int c, int x1, int y1, int x2, int y2) {
    return ChooseRect + Colour(c) + Drag(x1, y1, x2, y2);
}

// Runs the set-up alone and then the set-up followed by the action, each ending with a click on
// the Scribble button and a dump of page 0. The action must end with the pointer shown and free
// on the whole screen.
struct Effect {
    PageDump Before, After;
};
Effect Apply(const std::string& setup, const std::string& action) {
    const std::string finish = ChooseScribble + "dump 0 page.dump\n";
    const ReplayRun a = RunReplay(setup + finish);
    const ReplayRun b = RunReplay(setup + action + "pointer pointer.txt\n" + finish);
    EXPECT_EQ(a.ExitCode, 0) << a.Stderr;
    EXPECT_EQ(b.ExitCode, 0) << b.Stderr;
    const std::vector<int> pointer = PointerFields(b, "pointer.txt");
    EXPECT_EQ(std::vector<int>(pointer.begin() + 3, pointer.end()),
              (std::vector<int>{1, 0, 0, 639, 0, 349}));
    return {ReadDump(a.Path("page.dump")), ReadDump(b.Path("page.dump"))};
}

void Set(PageDump& page, int x, int y, int c) {
    page.Pixels.at(static_cast<size_t>(y) * 640 + x) = static_cast<uint8_t>(c);
}

void Fill(PageDump& page, int x1, int y1, int x2, int y2, int c) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) Set(page, x, y, c);
}

// The whole page must match, so neither a frame nor a fill may leave a trace anywhere.
void ExpectPage(const PageDump& expected, const PageDump& actual) {
    int wrong = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (expected.At(x, y) != actual.At(x, y) && wrong++ < 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << actual.At(x, y) << ", expected "
                              << expected.At(x, y);
    EXPECT_EQ(wrong, 0);
}

// The (w + 1) x (h + 1) rectangle at (left, top) of the original, put opaque at (x, y).
PageDump Pasted(const PageDump& before, int left, int top, int right, int bottom, int x, int y) {
    PageDump expected = before;
    for (int dy = 0; dy <= bottom - top; ++dy)
        for (int dx = 0; dx <= right - left; ++dx)
            Set(expected, x + dx, y + dy, before.At(left + dx, top + dy));
    return expected;
}

const std::string TwoBlocks = Block(10, 250, 60, 300, 120) + Block(12, 280, 100, 330, 140);

TEST(CopyPasteTest, ClickWithoutDragCopiesOnePixel) {
    // The line drawn afterwards must be solid: the tool puts the line style back.
    const Effect e =
        Apply(ChooseScribble + Click(300, 100) + ChooseCopy,
              Click(300, 100) + Click(400, 150) + Click(175, 61) + Drag(220, 250, 400, 250));
    PageDump expected = e.Before;
    Set(expected, 400, 150, 15);
    Fill(expected, 220, 250, 400, 250, 15);
    ExpectPage(expected, e.After);
}

TEST(CopyPasteTest, PressBeforeMovingPutsTheCopyBack) {
    const Effect e = Apply(TwoBlocks + ChooseCopy, Drag(240, 50, 320, 130) + "down\nup\n");
    ExpectPage(e.Before, e.After);
}

TEST(CopyPasteTest, OverlappingDestinationReceivesTheSourceAsItWas) {
    const Effect e = Apply(TwoBlocks + ChooseCopy, Drag(245, 55, 335, 145, 3) + Click(265, 75));
    ExpectPage(Pasted(e.Before, 245, 55, 335, 145, 265, 75), e.After);
}

TEST(CopyPasteTest, SelectionFromAnyCornerLeavesNoFrame) {
    const struct {
        const char* Corner;
        int X1, Y1, X2, Y2;
    } cases[] = {{"top-left", 245, 55, 335, 145},
                 {"top-right", 335, 55, 245, 145},
                 {"bottom-left", 245, 145, 335, 55},
                 {"bottom-right", 335, 145, 245, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Corner);
        const Effect e = Apply(TwoBlocks + ChooseCopy, Drag(c.X1, c.Y1, c.X2, c.Y2, 4) +
                                                         "move 450 200\n" + Click(400, 120));
        ExpectPage(Pasted(e.Before, 245, 55, 335, 145, 400, 120), e.After);
    }
}

TEST(CopyPasteTest, WidestSelectionLeavesTwoColumnsForPlacement) {
    const std::string action =
        Drag(607, 100, 208, 110, 2) + "move 500 300\npointer place.txt\n" + Click(209, 150);
    const ReplayRun run = RunReplay(TwoBlocks + ChooseCopy + action);
    const std::vector<int> place = PointerFields(run, "place.txt");
    EXPECT_EQ(std::vector<int>(place.begin(), place.begin() + 2), (std::vector<int>{209, 255}));
    EXPECT_EQ(std::vector<int>(place.begin() + 5, place.end()),
              (std::vector<int>{208, 209, 25, 255}));
    const Effect e = Apply(TwoBlocks + ChooseCopy, action);
    ExpectPage(Pasted(e.Before, 208, 100, 607, 110, 209, 150), e.After);
}

TEST(PaintFillTest, ShapeOfTouchingColoursTakesTheColourWhole) {
    const std::string shape =
        Block(10, 250, 60, 300, 120) + Block(12, 301, 60, 350, 120) + Block(9, 320, 121, 340, 130);
    const struct { int Color; } cases[] = {{14}, {8}, {10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Color);
        const Effect e = Apply(shape + ChoosePaint + Colour(c.Color), Click(260, 70));
        PageDump expected = e.Before;
        Fill(expected, 250, 60, 350, 120, c.Color);
        Fill(expected, 320, 121, 340, 130, c.Color);
        ExpectPage(expected, e.After);
    }
}

TEST(PaintFillTest, BackgroundFillsUpToAnOutlineOfTheColour) {
    for (int colour = 9; colour <= 15; ++colour) {
        SCOPED_TRACE(colour);
        const int other = colour == 10 ? 11 : 10;
        const Effect e =
            Apply(Outline(colour, 250, 60, 350, 160) + Block(other, 280, 90, 300, 110) +
                      Block(other, 400, 60, 420, 80) + ChoosePaint + Colour(colour),
                  Click(260, 70));
        PageDump expected = e.Before;
        Fill(expected, 251, 61, 349, 159, colour);
        ExpectPage(expected, e.After);
    }
}

TEST(PaintFillTest, BackgroundWithoutOutlineFillsTheCanvasOnly) {
    // The eraser block afterwards lands where pressed: the viewport is the whole screen again.
    const Effect e =
        Apply(Block(10, 250, 60, 300, 120) + Block(13, 400, 60, 450, 120) + ChoosePaint + Colour(13),
              Click(500, 200) + ChooseEraser + Click(220, 250));
    PageDump expected = e.Before;
    Fill(expected, 208, 25, 608, 265, 13);
    Fill(expected, 220, 250, 230, 258, 0);
    ExpectPage(expected, e.After);
}

TEST(PaintFillTest, BackgroundWithColourEightChangesNothing) {
    const Effect e = Apply(Block(10, 250, 60, 300, 120) + ChoosePaint + Colour(8), Click(500, 200));
    ExpectPage(e.Before, e.After);
}

}  // namespace
