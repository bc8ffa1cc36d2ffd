// The graphics layer's set-up and primitives: InitGraph and its failures, pages, XOR lines and
// rectangles, the dashed pattern, bars, pixel rows, circles and discs, and flood fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "gfx/graph.h"
#include "platform/replay/replay.h"
#include "test_support.h"

namespace {

using Page = std::vector<uint8_t>;

// Copies one byte per pixel out of the page, so later drawing leaves the copy as it was and two
// moments can be compared with a plain ==.
Page Snapshot(int16_t page = 0) {
    return Page(PagePixels(page), PagePixels(page) + ScreenWidth * ScreenHeight);
}

// Indexes the copy row by row in screen coordinates. The viewport plays no part and nothing checks
// the range, so x and y must lie on the screen.
int At(const Page& page, int x, int y) {
    return page[static_cast<size_t>(y) * ScreenWidth + x];
}

// Bounds are inclusive, so a width is Right - Left + 1. When no pixel matches, the starting values
// remain: Count is 0 and Right is less than Left.
struct Extent {
    int Left = 9999, Right = -1, Top = 9999, Bottom = -1;
    int Count = 0;
};

// Where pixels of the colour lie on the active page.
Extent ExtentOf(int color) {
    // The scan goes through GetPixel, which follows the viewport. Tests that narrow the viewport
    // must set it back to the whole screen before measuring, or the bounds come out relative to
    // its corner.
    Extent e;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == color) {
                e.Left = std::min(e.Left, x);
                e.Right = std::max(e.Right, x);
                e.Top = std::min(e.Top, y);
                e.Bottom = std::max(e.Bottom, y);
                ++e.Count;
            }
    return e;
}

// Every test starts from freshly started graphics. The GraphResult check in SetUp also uses up the
// result, since reading it resets it.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphicsInProcess();
        ASSERT_EQ(GraphResult(), grOk);
    }
    // The colour depends on x and y alone, so painting again rebuilds the same page; the pixel row
    // test relies on that. It writes through the viewport to the active page, so the whole screen
    // must be in view. At (40, 30) the value is 200 + 90 + 54 = 344, and 344 & 15 = 8.
    static void PaintNoise() {
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y),
                         static_cast<int16_t>((x * 5 + y * 3 + (x ^ y)) & 15));
    }
};

// Uses plain TEST instead of the fixture, because the fixture would already have started graphics
// before the refusals could be tried.
TEST(InitGraphTest, RefusesWithoutDisplayOrWithTheWrongDriverOrMode) {
    RegisterBGIdriver(EgaVgaDriver);
    ReplaySetNoGraphics(true);
    int16_t driver = EGA, mode = EGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grNotDetected);
    EXPECT_EQ(GraphResult(), grOk);  // reading the result resets it
    EXPECT_FALSE(GraphActive());
    // The display has to be back before the next calls; otherwise they would be refused for its
    // absence and say nothing about driver or mode.
    ReplaySetNoGraphics(false);

    // One value is wrong at a time: first an unknown driver with a good mode, then a good driver
    // with mode 0. Both variables are set again before each call, so none depends on what the last
    // one left in them.
    driver = 9;
    mode = EGAHi;
    InitGraph(driver, mode, "");
    EXPECT_NE(GraphResult(), grOk);
    driver = EGA;
    mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_NE(GraphResult(), grOk);
    EXPECT_FALSE(GraphActive());

    driver = EGA;
    mode = EGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_TRUE(GraphActive());
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 349);
    CloseGraph();
    EXPECT_FALSE(GraphActive());
}

// Every setting is moved off its default first, then InitGraph runs again without a CloseGraph
// between, so a setting it failed to reset would show.
TEST_F(DrawTest, InitGraphClearsBothPagesAndRestoresTheDefaults) {
    SetActivePage(1);
    PutPixel(5, 5, 4);
    SetColor(3);
    SetViewPort(100, 100, 200, 200, true);
    SetWriteMode(XORPut);
    int16_t driver = EGA, mode = EGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GetActivePage(), 0);
    EXPECT_EQ(GetVisualPage(), 0);
    EXPECT_EQ(GetColor(), 15);
    // Snapshot takes the page by number, so page 1 can be examined while page 0 is active.
    EXPECT_EQ(At(Snapshot(1), 5, 5), 0);
    // Drawing the same point twice tells the modes apart: XOR would give 0 ^ 15 ^ 15 = 0, copy
    // mode leaves 15.
    Line(0, 0, 0, 0);  // copy mode, whole screen, colour 15
    Line(0, 0, 0, 0);
    EXPECT_EQ(GetPixel(0, 0), 15);
    Bar(1, 1, 1, 1);  // solid fill in 15
    EXPECT_EQ(GetPixel(1, 1), 15);
}

TEST_F(DrawTest, PagesAreKeptApart) {
    // The counters are read before drawing and compared only for growth or standing still; how far
    // one bar moves them is left open.
    const uint32_t page0 = PageVersion(0), page1 = PageVersion(1);
    SetActivePage(1);
    SetFillStyle(SolidFill, 9);
    Bar(0, 0, 639, 349);
    EXPECT_EQ(GetPixel(300, 300), 9);
    EXPECT_GT(PageVersion(1), page1);
    EXPECT_EQ(PageVersion(0), page0);
    // GetPixel reads the active page, so this switch is what points the next two checks at page 0.
    SetActivePage(0);
    EXPECT_EQ(GetPixel(300, 300), 0);
    EXPECT_EQ(ExtentOf(9).Count, 0);
    SetVisualPage(1);
    EXPECT_EQ(GetVisualPage(), 1);
    EXPECT_EQ(GetActivePage(), 0);
}

TEST_F(DrawTest, XorLinesAndRectanglesDrawnTwiceLeaveThePageUnchanged) {
    PaintNoise();
    const Page before = Snapshot();
    SetColor(13);
    SetWriteMode(XORPut);
    // The set holds a shallow line, the same line reversed, a steep one, a steep diagonal, a
    // single point and a line with both ends off the screen.
    const int16_t lines[][4] = {{10, 10, 300, 97}, {300, 97, 10, 10},    {50, 300, 51, 20},
                                {600, 5, 20, 340}, {100, 100, 100, 100}, {-50, -20, 700, 400}};
    for (const auto& l : lines) {
        Line(l[0], l[1], l[2], l[3]);
        // Without this check a line that drew nothing would pass the one after the second draw.
        EXPECT_NE(Snapshot(), before);
        Line(l[0], l[1], l[2], l[3]);
        EXPECT_EQ(Snapshot(), before);
    }
    for (int style : {SolidLn, DashedLn}) {
        SetLineStyle(static_cast<int16_t>(style), 0, 1);
        // The corners are given bottom right first. In the dashed style the two passes cancel only
        // if the pattern falls on the same pixels both times.
        Rectangle(400, 300, 208, 25);
        Rectangle(400, 300, 208, 25);
        EXPECT_EQ(Snapshot(), before);
    }
    // The four sides in XOR: each corner is drawn twice and keeps its colour, the sides change.
    SetLineStyle(SolidLn, 0, 1);
    Rectangle(20, 30, 60, 80);
    const Page once = Snapshot();
    for (auto [x, y] : {std::pair{20, 30}, {60, 30}, {60, 80}, {20, 80}})
        EXPECT_EQ(At(once, x, y), At(before, x, y));
    // A side pixel is hit once, so it holds the old colour ^ 13: at (40, 30) the noise is 8 and
    // becomes 8 ^ 13 = 5.
    EXPECT_EQ(At(once, 40, 30), At(before, 40, 30) ^ 13);
    EXPECT_EQ(At(once, 20, 50), At(before, 20, 50) ^ 13);
    // Copy mode draws the corners too.
    SetWriteMode(CopyPut);
    Rectangle(20, 30, 60, 80);
    EXPECT_EQ(GetPixel(20, 30), 13);
    EXPECT_EQ(GetPixel(60, 80), 13);
}

TEST_F(DrawTest, LineCoversTheSamePixelsInEitherDirection) {
    SetColor(10);
    // The line spans 247 columns and 94 rows, so many steps need rounding; rounding that depended
    // on the direction of travel would make the two pages differ.
    Line(3, 7, 250, 101);
    const Page forward = Snapshot();
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 639, 349);
    Line(250, 101, 3, 7);
    EXPECT_EQ(Snapshot(), forward);
    EXPECT_EQ(ExtentOf(10).Count, 248);  // one pixel a column
}

TEST_F(DrawTest, DashedPatternSkipsThreeDrawsFiveAndRestartsEveryLine) {
    SetColor(14);
    SetLineStyle(DashedLn, 0, 1);
    Line(10, 10, 41, 10);
    Line(41, 20, 10, 20);  // the pattern starts at the first endpoint given
    Line(10, 30, 10, 61);  // and again for every line
    // 32 pixels are four periods of eight. Offsets 0 to 2 stay empty and 3 to 7 are drawn; the
    // second line is read from x = 41 downwards because it was drawn that way.
    for (int i = 0; i < 32; ++i) {
        const int expected = (i % 8) >= 3 ? 14 : 0;
        EXPECT_EQ(GetPixel(static_cast<int16_t>(10 + i), 10), expected) << i;
        EXPECT_EQ(GetPixel(static_cast<int16_t>(41 - i), 20), expected) << i;
        EXPECT_EQ(GetPixel(10, static_cast<int16_t>(30 + i)), expected) << i;
    }
    SetLineStyle(SolidLn, 0, 1);
    Line(10, 40, 41, 40);
    // Each dashed line leaves 4 * 5 = 20 pixels and the solid one all 32, 92 in total.
    EXPECT_EQ(ExtentOf(14).Count, 3 * 20 + 32);
}

TEST_F(DrawTest, BarFillsBothCornersInEitherOrderWithoutOutline) {
    SetColor(4);
    SetFillStyle(SolidFill, 11);
    Bar(50, 60, 10, 20);
    const Extent a = ExtentOf(11);
    EXPECT_EQ(a.Left, 10);
    EXPECT_EQ(a.Right, 50);
    EXPECT_EQ(a.Top, 20);
    EXPECT_EQ(a.Bottom, 60);
    // Both corners are included: 50 - 10 + 1 = 41 columns, and as many rows.
    EXPECT_EQ(a.Count, 41 * 41);
    EXPECT_EQ(ExtentOf(4).Count, 0);
    for (auto [x1, y1, x2, y2] : {std::array{10, 60, 50, 20}, {50, 20, 10, 60}}) {
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
        SetFillStyle(SolidFill, 11);
        Bar(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
            static_cast<int16_t>(y2));
        EXPECT_EQ(ExtentOf(11).Count, 41 * 41);
    }
    // XOR mode leaves bars alone.
    SetWriteMode(XORPut);
    // The loop left a bar of 11 on exactly this rectangle, so a bar that obeyed XOR would turn it
    // to 11 ^ 11 = 0.
    Bar(10, 20, 50, 60);
    EXPECT_EQ(GetPixel(30, 40), 11);
}

// A pixel row reads and writes exactly what GetPixel and PutPixel do pixel by pixel: through the
// viewport, clipped to it when clipping is on and always to the screen, colours taken & 15.
TEST_F(DrawTest, PixelRowsAreGetPixelAndPutPixelAlongARow) {
    // View is left, top, right, bottom on the screen; X and Y are relative to its corner.
    struct Case {
        int16_t View[4];
        bool Clip;
        int16_t X, Y, Count;
    };
    // Runs cross the left or right edge, miss the screen entirely, or are empty. In the small
    // viewport, row 40 is screen row 90, below its bottom at 80: clipped away in one case, but
    // with clipping off drawn from x = 80 to the screen's edge.
    const Case cases[] = {
        {{0, 0, 639, 349}, true, 0, 0, 640},    {{0, 0, 639, 349}, true, -30, 349, 100},
        {{0, 0, 639, 349}, true, 600, 10, 300}, {{0, 0, 639, 349}, true, 5, 350, 40},
        {{0, 0, 639, 349}, true, -700, 3, 50},  {{100, 50, 300, 80}, true, -20, 10, 400},
        {{100, 50, 300, 80}, true, 10, 40, 50}, {{100, 50, 300, 80}, false, -20, 40, 700},
        {{0, 0, 639, 349}, true, 7, 7, 0},
    };
    // 700 is the longest Count below. Most values exceed 15, so the masking is tested too: entry 1
    // is 42, which must land as 42 & 15 = 10.
    std::vector<uint8_t> colors(700);
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<uint8_t>(i * 37 + 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.X << "," << c.Y << " x" << c.Count);
        // The previous case left its own viewport in place, and PaintNoise would be confined to
        // it.
        SetViewPort(0, 0, 639, 349, true);
        PaintNoise();
        SetViewPort(c.View[0], c.View[1], c.View[2], c.View[3], c.Clip);
        // The extra element is a guard; 99 is no colour, so an overrun would show. It also keeps
        // the buffer non-empty when Count is 0.
        std::vector<uint8_t> row(static_cast<size_t>(c.Count) + 1, 99);
        GetPixelRow(c.X, c.Y, c.Count, row.data());
        for (int16_t k = 0; k < c.Count; ++k)
            ASSERT_EQ(row[k], GetPixel(static_cast<int16_t>(c.X + k), c.Y)) << k;
        EXPECT_EQ(row.back(), 99);  // nothing past the run

        const Page before = Snapshot();
        for (int16_t k = 0; k < c.Count; ++k)
            PutPixel(static_cast<int16_t>(c.X + k), c.Y, colors[k]);
        const Page byPixels = Snapshot();
        SetViewPort(0, 0, 639, 349, true);
        PaintNoise();
        // Both ways of writing must start from the same page, or comparing their results would
        // mean nothing.
        ASSERT_EQ(Snapshot(), before);
        SetViewPort(c.View[0], c.View[1], c.View[2], c.View[3], c.Clip);
        // Taken after the repainting, so that only PutPixelRow can account for the rise.
        const uint32_t version = PageVersion(0);
        PutPixelRow(c.X, c.Y, c.Count, colors.data());
        EXPECT_EQ(Snapshot(), byPixels);
        // The version must rise for any non-empty run, even one that lies wholly off the screen.
        if (c.Count > 0) {
            EXPECT_GT(PageVersion(0), version);
        }
    }
}

TEST_F(DrawTest, CircleAndDiscExtentsFollowTheAspectRule) {
    SetColor(12);
    Circle(324, 141, 123);  // vertical radius 123 * 7750 / 10000 = 95
    const Extent ring = ExtentOf(12);
    // Across, the radius is used as given: 324 - 123 = 201 and 324 + 123 = 447. Down, it is 95:
    // 141 - 95 = 46 and 141 + 95 = 236.
    EXPECT_EQ(ring.Left, 201);
    EXPECT_EQ(ring.Right, 447);
    EXPECT_EQ(ring.Top, 46);
    EXPECT_EQ(ring.Bottom, 236);
    EXPECT_EQ(GetPixel(324, 141), 0);  // an outline only

    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 639, 349);
    SetColor(12);
    SetFillStyle(SolidFill, 9);
    PieSlice(324, 141, 0, 360, 123);
    // Outline and fill together are the same figure, with no gap between them on any row.
    for (int y = 46; y <= 236; ++y) {
        // Finds the outermost painted pixels of the row, then requires everything between to be
        // painted. An empty row leaves first at -1 and fails the bound below.
        int first = -1, last = -1;
        for (int x = 0; x < ScreenWidth; ++x)
            if (GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != 0) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 201) << y;
        ASSERT_LE(last, 447) << y;
        for (int x = first; x <= last; ++x)
            ASSERT_NE(GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), 0)
                << x << "," << y;
    }
    EXPECT_EQ(GetPixel(324, 141), 9);
    EXPECT_EQ(GetPixel(447, 141), 12);
    EXPECT_EQ(GetPixel(324, 46), 12);
    const Extent disc = ExtentOf(12);
    EXPECT_EQ(disc.Left, 201);
    EXPECT_EQ(disc.Bottom, 236);
    // The three counts add up to the whole screen, so no fourth colour has appeared anywhere.
    EXPECT_EQ(ExtentOf(0).Count + ExtentOf(12).Count + ExtentOf(9).Count,
              ScreenWidth * ScreenHeight);
}

TEST_F(DrawTest, SmallRadii) {
    struct Case {
        uint16_t R;
        int Width, Height;
    };
    // Radius 0 is one pixel; radius 1 has vertical radius 0; radius 10 has 7.
    for (const Case c : {Case{0, 1, 1}, Case{1, 3, 1}, Case{10, 21, 15}}) {
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
        SetColor(15);
        Circle(100, 100, c.R);
        Extent e = ExtentOf(15);
        EXPECT_EQ(e.Right - e.Left + 1, c.Width) << c.R;
        EXPECT_EQ(e.Bottom - e.Top + 1, c.Height) << c.R;
        EXPECT_EQ(e.Left, 100 - c.R);
        SetFillStyle(SolidFill, 15);
        PieSlice(300, 100, 0, 360, c.R);
        e = ExtentOf(15);
        // The ring around x = 100 is still on the page, so only the right edge belongs to the
        // disc.
        EXPECT_EQ(e.Right, 300 + c.R);
    }
}

TEST_F(DrawTest, CirclesAreClippedToTheViewport) {
    SetViewPort(208, 25, 608, 265, true);
    SetColor(10);
    SetFillStyle(SolidFill, 10);
    // The centre is screen point (324, 141) made relative to the viewport. The disc would reach x
    // = 201 and is cut at 208; its top is only 46, so the cut at row 25 comes from the circle
    // below.
    PieSlice(324 - 208, 141 - 25, 0, 360, 123);
    Circle(10, 10, 50);
    SetViewPort(0, 0, 639, 349, true);
    const Extent e = ExtentOf(10);
    EXPECT_EQ(e.Left, 208);
    EXPECT_EQ(e.Top, 25);
    // Off the screen entirely: nothing is written anywhere.
    Circle(-200, -200, 100);
    PieSlice(900, 500, 0, 360, 60);
    EXPECT_EQ(ExtentOf(10).Count, e.Count);
}

TEST_F(DrawTest, HugeRadiiDrawOnlyWhatTheScreenShows) {
    SetColor(12);
    Circle(320, 175, 65535);  // its outline lies far off the screen
    EXPECT_EQ(ExtentOf(12).Count, 0);
    SetFillStyle(SolidFill, 5);
    // The vertical radius is 65535 * 7750 / 10000 = 50789, so the disc covers every screen pixel
    // and its outline none.
    PieSlice(320, 175, 0, 360, 65535);
    EXPECT_EQ(ExtentOf(5).Count, ScreenWidth * ScreenHeight);
    // The rightmost point is -32700 + 32767 = 67, well inside the limit of 200 checked below.
    Circle(-32700, 175, 32767);  // an arc through the left edge of the screen
    EXPECT_GT(ExtentOf(12).Count, 0);
    EXPECT_LT(ExtentOf(12).Right, 200);
}

TEST_F(DrawTest, FloodFillIsFourConnectedAndHeldByADiagonalOutline) {
    SetColor(15);
    // A diamond of diagonal lines: its pixels touch only at corners.
    Line(300, 100, 350, 150);
    Line(350, 150, 300, 200);
    Line(300, 200, 250, 150);
    Line(250, 150, 300, 100);
    SetFillStyle(SolidFill, 10);
    // A fill that also stepped diagonally would slip between the outline's pixels and reach (0,
    // 0). The corners lie at 250 and 350 across, 100 and 200 down, so the inside ends one pixel
    // short of each.
    FloodFill(300, 150, 15);
    EXPECT_EQ(GetPixel(300, 150), 10);
    EXPECT_EQ(GetPixel(300, 101), 10);
    EXPECT_EQ(GetPixel(0, 0), 0);
    const Extent e = ExtentOf(10);
    EXPECT_EQ(e.Left, 251);
    EXPECT_EQ(e.Right, 349);
    EXPECT_EQ(e.Top, 101);
    EXPECT_EQ(e.Bottom, 199);
}

TEST_F(DrawTest, FloodFillStaysInTheViewport) {
    SetViewPort(208, 25, 608, 265, true);
    SetFillStyle(SolidFill, 12);
    // Nothing on the page has border colour 15, so only the viewport's edges can stop the fill.
    // The seed is screen point (218, 35).
    FloodFill(10, 10, 15);
    SetViewPort(0, 0, 639, 349, true);
    const Extent e = ExtentOf(12);
    EXPECT_EQ(e.Left, 208);
    EXPECT_EQ(e.Right, 608);
    EXPECT_EQ(e.Top, 25);
    EXPECT_EQ(e.Bottom, 265);
    EXPECT_EQ(e.Count, 401 * 241);
}

TEST_F(DrawTest, FloodFillFromABorderPixelFillsNothing) {
    PaintNoise();
    const Page before = Snapshot();
    const int16_t border = GetPixel(123, 45);
    // The fill colour differs from the border colour, so even one written pixel would show: the
    // noise at (123, 45) is 4, which makes the fill 5.
    SetFillStyle(SolidFill, static_cast<int16_t>((border + 1) & 15));
    FloodFill(123, 45, border);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(DrawTest, FloodFillEndsOverPixelsThatHaveTheFillColourAlready) {
    // Stripes of the fill colour inside a frame; the whole inside ends in the fill colour.
    SetFillStyle(SolidFill, 9);
    // Stripes two columns wide with gaps of two, from x = 110 to 187.
    for (int16_t x = 110; x < 190; x += 4) Bar(x, 101, static_cast<int16_t>(x + 1), 199);
    SetColor(15);
    Rectangle(100, 100, 200, 200);
    SetFillStyle(SolidFill, 9);
    // The seed is itself on a stripe (150 = 110 + 10 * 4), so the fill must start on and pass
    // through its own colour instead of taking it for a boundary.
    FloodFill(150, 150, 15);
    EXPECT_EQ(ExtentOf(9).Count, 99 * 99);
    // A region all of the fill colour already: the fill ends and changes nothing.
    const Page before = Snapshot();
    FloodFill(150, 150, 15);
    EXPECT_EQ(Snapshot(), before);
    // Fill colour equal to the border colour, as the paint tool uses it.
    SetFillStyle(SolidFill, 15);
    FloodFill(150, 150, 15);
    // The inside now matches the frame, so the count takes in both: 101 * 101.
    EXPECT_EQ(ExtentOf(15).Count, 101 * 101);
}

TEST_F(DrawTest, FloodFillWithBorderZeroRecoloursAShapeOfSeveralColours) {
    SetFillStyle(SolidFill, 10);
    Bar(50, 50, 80, 80);
    SetFillStyle(SolidFill, 12);
    Bar(81, 60, 100, 70);
    SetFillStyle(SolidFill, 14);
    Bar(102, 60, 110, 70);  // a gap of one column: not connected
    SetFillStyle(SolidFill, 13);
    // With border 0 every painted pixel counts as inside, so the fill crosses from colour 10 into
    // 12 where columns 80 and 81 touch. Column 101 is 0 and keeps it from the third bar, whose 9 *
    // 11 pixels stay 14.
    FloodFill(60, 60, 0);
    EXPECT_EQ(ExtentOf(13).Count, 31 * 31 + 20 * 11);
    EXPECT_EQ(ExtentOf(14).Count, 9 * 11);
}

}  // namespace
