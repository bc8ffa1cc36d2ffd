// The canvas hit test, the radius rule and the freehand and shape tools, driven through the replay
// tool from presses on the canvas and checked against page dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "tools/tools.h"

namespace {

using Pixels = std::map<std::pair<int, int>, int>;  // (x, y) -> colour

bool OnCanvas(int x, int y) {
    return 208 <= x && x <= 608 && 25 <= y && y <= 265;
}

struct Outcome {
    PageDump Page;
    std::vector<int> Pointer;  // X Y BUTTONS SHOWN PAGE XMIN XMAX YMIN YMAX
};

Outcome Play(const std::string& script) {
    const ReplayRun run = RunReplay(script);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    return {ReadDump(run.Path("page.dump")), PointerFields(run, "pointer.txt")};
}

// Runs the set-up alone and then the set-up followed by the action. Both end with a click on the
// Scribble button, which redraws buttons with whatever drawing state the tool left. Checks that
// the action left the pointer shown with the whole screen as its range and changed nothing
// outside the canvas, and returns the canvas pixels it changed.
Pixels ToolEffect(const std::string& setup, const std::string& action, PageDump* before = nullptr,
                  PageDump* after = nullptr) {
    const std::string finish = ChooseScribble + "dump 0 page.dump\n";
    const Outcome a = Play(setup + "pointer pointer.txt\n" + finish);
    const Outcome b = Play(setup + action + "pointer pointer.txt\n" + finish);
    EXPECT_EQ(std::vector<int>(b.Pointer.begin() + 3, b.Pointer.end()),
              (std::vector<int>{1, 0, 0, 639, 0, 349}))
        << "the tool must end with the pointer shown and free on the whole screen";
    Pixels changed;
    int outside = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            if (a.Page.At(x, y) == b.Page.At(x, y)) continue;
            if (OnCanvas(x, y)) {
                changed[{x, y}] = b.Page.At(x, y);
            } else if (outside++ < 5) {
                ADD_FAILURE() << "pixel changed outside the canvas at " << x << "," << y;
            }
        }
    EXPECT_EQ(outside, 0);
    if (before) *before = a.Page;
    if (after) *after = b.Page;
    return changed;
}

Pixels Rect(int x1, int y1, int x2, int y2, int c) {
    Pixels p;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) p[{x, y}] = c;
    return p;
}

TEST(CanvasTest, InCanvasIsStrict) {
    const struct {
        int16_t X, Y;
        bool Inside;
    } cases[] = {{208, 100, false}, {608, 100, false}, {300, 25, false}, {300, 265, false},
                 {209, 26, true},   {607, 264, true},  {-1, 100, false}, {300, 400, false}};
    for (const auto& c : cases) EXPECT_EQ(InCanvas(c.X, c.Y), c.Inside) << c.X << "," << c.Y;
}

TEST(CanvasTest, PixelDistanceTruncatesTheRoot) {
    const struct {
        int16_t X1, Y1, X2, Y2, R;
    } cases[] = {{324, 141, 411, 228, 123},
                 {300, 100, 300, 100, 0},
                 {300, 100, 297, 104, 5},
                 {300, 100, 301, 101, 1},
                 {300, 100, 390, 190, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelDistance(c.X1, c.Y1, c.X2, c.Y2), c.R) << c.X2 << "," << c.Y2;
}

TEST(CanvasTest, PressOnTheEdgeRowsAndColumnsStartsNoTool) {
    const Pixels changed =
        ToolEffect(ChooseLine, Click(208, 100) + Click(608, 100) + Click(300, 25) + Click(300, 265));
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(ToolEffect(ChooseScribble, Click(209, 26)), (Pixels{{{209, 26}, 15}}));
}

TEST(ShapeToolsTest, PressAndReleaseLeavesOnePixel) {
    const struct {
        const char* Name;
        std::string Tool;
        int Color, X, Y;
    } cases[] = {{"scribble", ChooseScribble, 15, 300, 100},
                 {"line", ChooseLine, 10, 607, 264},
                 {"rectangle", ChooseRect, 12, 209, 26},
                 {"filled rectangle", ChooseBar, 9, 400, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ToolEffect(c.Tool + Colour(c.Color), Click(c.X, c.Y)),
                  (Pixels{{{c.X, c.Y}, c.Color}}));
    }
}

TEST(ShapeToolsTest, EraserLeavesABlackBlockClampedToTheCanvas) {
    const struct {
        int PressX, PressY, CornerX, CornerY;
    } cases[] = {{300, 100, 300, 100}, {607, 100, 598, 100}, {400, 264, 400, 257}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PressX);
        const std::string setup = Block(13, 230, 40, 608, 265) + ChooseEraser;
        EXPECT_EQ(ToolEffect(setup, Click(c.PressX, c.PressY)),
                  Rect(c.CornerX, c.CornerY, c.CornerX + 10, c.CornerY + 8, 0));
    }
}

TEST(ShapeToolsTest, EraserStrokeLeavesOnlyBackground) {
    PageDump after;
    const Pixels changed = ToolEffect(Block(14, 250, 60, 400, 160) + ChooseEraser,
                                      Drag(260, 100, 380, 140, 7), nullptr, &after);
    for (const auto& [at, colour] : changed) EXPECT_EQ(colour, 0);
    for (const auto& [at, colour] : Rect(260, 100, 270, 108, 0)) EXPECT_EQ(changed.count(at), 1u);
    for (const auto& [at, colour] : Rect(380, 140, 390, 148, 0)) EXPECT_EQ(changed.count(at), 1u);
    for (int y = 25; y <= 265; ++y)
        for (int x = 208; x <= 608; ++x) ASSERT_NE(after.At(x, y), 15) << x << "," << y;
}

TEST(ShapeToolsTest, BandDraggedOverColoursLeavesOnlyTheFinalFigure) {
    // The same figure drawn in one step on an empty canvas is the reference; dragged round about
    // over other colours it must leave exactly those pixels, solid, and nothing of the band.
    const std::string wander =
        "move 230 80\ndown\nmove 400 100\nmove 300 200\nmove 260 50\n"
        "move 350 120\nmove 420 180\nup\n";
    const std::string fixture = Block(10, 250, 60, 350, 200) + Block(11, 300, 150, 450, 230);
    for (const std::string& tool : {ChooseLine, ChooseRect, ChooseBar}) {
        SCOPED_TRACE(tool);
        const Pixels reference = ToolEffect(tool + Colour(15), Drag(230, 80, 420, 180));
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(ToolEffect(fixture + tool + Colour(15), wander), reference);
    }
}

TEST(CircleToolsTest, CentreOnePixelInsideTheEdgePinsThePointer) {
    // b = 1 gives RadiusLimit 0: the pointer cannot leave the centre and the radius is 0.
    const std::string action =
        Click(209, 100) + "move 300 200\npointer pin.txt\n" + Click(300, 200);
    const std::vector<int> v = PointerFields(RunReplay(ChooseCircle + action), "pin.txt");
    EXPECT_EQ(v[0], 209);
    EXPECT_EQ(v[1], 100);
    EXPECT_EQ(std::vector<int>(v.begin() + 5, v.end()), (std::vector<int>{209, 209, 100, 100}));
    EXPECT_EQ(ToolEffect(ChooseCircle, action), (Pixels{{{209, 100}, 15}}));
}

TEST(CircleToolsTest, RadiusPastTheSideEdgeIsClippedToTheCanvas) {
    // Centre (324, 141): b = 116, RadiusLimit 87, the corner (411, 228) gives r = 123, which
    // reaches x 201; the figure stops at the canvas edge and leaves the margin and frame alone.
    for (const auto& [tool, colour] : {std::pair{ChooseCircle, 15}, std::pair{ChooseDisc, 12}}) {
        SCOPED_TRACE(colour);
        const Pixels changed =
            ToolEffect(tool + Colour(colour), Click(324, 141) + "move 500 300\n" + Click(411, 228));
        ASSERT_FALSE(changed.empty());
        int minX = 640, maxX = 0, minY = 350, maxY = 0;
        for (const auto& [at, c] : changed) {
            EXPECT_EQ(c, colour) << at.first << "," << at.second;
            minX = std::min(minX, at.first);
            maxX = std::max(maxX, at.first);
            minY = std::min(minY, at.second);
            maxY = std::max(maxY, at.second);
        }
        EXPECT_EQ(minX, 208);
        EXPECT_EQ(maxX, 447);
        EXPECT_EQ(minY, 46);
        EXPECT_EQ(maxY, 236);
        EXPECT_EQ(changed.count({324, 141}), colour == 12 ? 1u : 0u) << "disc filled, ring open";
    }
}

TEST(CircleToolsTest, PaintOnAClippedDiscStaysOnTheCanvas) {
    // A disc that touched the frame used to carry a fill on it over the whole work screen.
    const std::string disc = ChooseDisc + Colour(12) + Click(324, 141) + Click(411, 228);
    const Pixels changed = ToolEffect(disc + ChoosePaint + Colour(14), Click(324, 141));
    ASSERT_FALSE(changed.empty());
    for (const auto& [at, c] : changed) EXPECT_EQ(c, 14);
    EXPECT_EQ(changed.count({208, 141}), 1u);
}

}  // namespace
