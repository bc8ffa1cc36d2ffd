// Text of the graphics layer: the binding metrics of the three fonts, glyph-only drawing, the
// justifications and the upward-reading vertical direction of the work-screen title.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "gfx/graph.h"
#include "platform/replay/replay.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Reads whichever page is active at the call, so draw and look on the same page. The set is
// ordered by x and then y, so begin() holds a leftmost pixel and rbegin() a rightmost one. Later
// tests rely on that.
PixelSet PixelsOf(int color) {
    PixelSet set;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (PagePixels(GetActivePage())[y * ScreenWidth + x] == color) set.insert({x, y});
    return set;
}

class TextTest : public ::testing::Test {
protected:
    // The fonts are registered before graphics start, and each must get the number that the tests
    // pass to SetTextStyle. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        RegisterBGIdriver(EgaVgaDriver);
        ASSERT_EQ(RegisterBGIfont(SmallFontData), SmallFont);
        ASSERT_EQ(RegisterBGIfont(TriplexFontData), TriplexFont);
        int16_t driver = EGA, mode = EGAHi;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
    }
    // Leaves the fill style at solid 0, so a test that fills with another colour afterwards must
    // set its own style.
    static void Clear() {
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
    }
};

TEST_F(TextTest, StrokedFontMetrics) {
    // Measured with the vertical direction on: the width stays the length along the text and the
    // height its extent across, whichever way the text runs.
    SetTextStyle(TriplexFont, VertDir, 3);
    EXPECT_EQ(TextWidth("Quorvantis"), 124);  // advances 166, times 3/4
    EXPECT_EQ(TextHeight("Quorvantis"), 23);  // 31 * 3 / 4
    SetTextStyle(SmallFont, VertDir, 4);
    EXPECT_EQ(TextHeight("A"), 9);
    // The size ratios, integer division after the sum: (24 + 7) and (7 + 2) font units high.
    const int triplex[10] = {18, 20, 23, 31, 41, 51, 62, 77, 93, 124};
    // Dividing after the sum matters for the small font. At size 2 the ratio is 2/3, and (7 + 2) *
    // 2 / 3 gives 6, while scaling the parts apart would give 4 + 1 = 5.
    const int small[10] = {5, 6, 6, 9, 12, 15, 18, 22, 27, 36};
    for (int16_t size = 1; size <= 10; ++size) {
        SetTextStyle(TriplexFont, HorizDir, size);
        EXPECT_EQ(TextHeight("x"), triplex[size - 1]) << size;
        SetTextStyle(SmallFont, HorizDir, size);
        EXPECT_EQ(TextHeight("x"), small[size - 1]) << size;
    }
    // Size 4 is the ratio 1, so this is the plain sum of the advances, from which size 3 above
    // gets 166 * 3 / 4 = 124.
    SetTextStyle(TriplexFont, HorizDir, 4);
    EXPECT_EQ(TextWidth("Quorvantis"), 166);
    EXPECT_EQ(TextWidth(""), 0);
}

TEST_F(TextTest, DefaultFontCellsAreEightTimesTheSize) {
    for (int16_t size = 1; size <= 8; ++size) {
        SetTextStyle(DefaultFont, HorizDir, size);
        EXPECT_EQ(TextHeight("A"), 8 * size);
        EXPECT_EQ(TextWidth("A"), 8 * size);
        EXPECT_EQ(TextWidth("Hello"), 40 * size);
        // The byte 0xDB is negative where char is signed, so the font must take it as unsigned and
        // give it a full cell like a letter.
        EXPECT_EQ(TextWidth(std::string(1, '\xDB')), 8 * size);
    }
}

TEST_F(TextTest, BitmapTextIsGlyphPixelsOnlyMagnifiedBySize) {
    // The ground is 3 and not 0, so that a text routine painting its cell's background would show
    // up in the count below.
    SetFillStyle(SolidFill, 3);
    Bar(0, 0, 639, 349);
    SetColor(14);
    SetTextStyle(DefaultFont, HorizDir, 1);
    OutTextXY(10, 20, "A");
    const PixelSet one = PixelsOf(14);
    ASSERT_FALSE(one.empty());
    for (auto [x, y] : one) {
        EXPECT_GE(x, 10);
        EXPECT_LE(x, 17);
        EXPECT_GE(y, 20);
        EXPECT_LE(y, 27);
    }
    // The two sets cannot overlap, so their sizes add up to the whole screen only if no pixel has
    // a third colour.
    EXPECT_EQ(PixelsOf(3).size() + one.size(), static_cast<size_t>(ScreenWidth * ScreenHeight));

    // Filling again wipes the first letter, which has the same colour 14 and would otherwise be
    // counted with the large one.
    SetFillStyle(SolidFill, 3);
    Bar(0, 0, 639, 349);
    SetTextStyle(DefaultFont, HorizDir, 3);
    OutTextXY(100, 50, "A");
    // Each pixel of the size 1 letter becomes a 3 by 3 block. Pixel (12, 21) lies 2 right and 1
    // down of its anchor, so it fills x 106 to 108 and y 53 to 55.
    PixelSet expected;
    for (auto [x, y] : one)
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                expected.insert({100 + (x - 10) * 3 + dx, 50 + (y - 20) * 3 + dy});
    EXPECT_EQ(PixelsOf(14), expected);
}

// Sets no justification itself: it counts on left and top being in force after SetUp.
TEST_F(TextTest, LeftTopTextLiesInItsBoxBelowAndRightOfTheAnchor) {
    SetColor(15);
    struct Case {
        int16_t Font, Size;
        const char* Text;
    };
    for (const Case c : {Case{TriplexFont, 3, "Quorvantis"}, Case{SmallFont, 4, "by Vellacourt"},
                         Case{SmallFont, 10, "Typography"}, Case{DefaultFont, 2, "Hi there"}}) {
        Clear();
        SetTextStyle(c.Font, HorizDir, c.Size);
        const int w = TextWidth(c.Text), h = TextHeight(c.Text);
        OutTextXY(100, 100, c.Text);
        const PixelSet drawn = PixelsOf(15);
        ASSERT_FALSE(drawn.empty()) << c.Text;
        // The start values lie outside the screen on the wrong side, so the first pixel replaces
        // all four.
        int left = 9999, right = -1, top = 9999, bottom = -1;
        for (auto [x, y] : drawn) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        EXPECT_GE(left, 100) << c.Text;
        // The limit is inclusive, which lets a stroke end on the far edge of the box.
        EXPECT_LE(right, 100 + w) << c.Text;
        EXPECT_GE(top, 100) << c.Text;
        EXPECT_LE(bottom, 100 + h) << c.Text;
        // Guards against text that stays in its box only by being too small: a width of 124 asks
        // for a span above 93.
        EXPECT_GT(right - left, w * 3 / 4) << c.Text;  // the text fills its box
        EXPECT_GT(bottom - top, h / 2) << c.Text;
    }
}

TEST_F(TextTest, VerticalTitleReadsUpwardsFromItsAnchorInsideItsColumns) {
    SetColor(15);
    SetTextStyle(TriplexFont, HorizDir, 3);
    SetTextJustify(LeftText, TopText);
    // Drawn at the origin, so a pixel's x is its distance along the text and its y the distance
    // below the top.
    OutTextXY(0, 0, "Quorvantis");
    const PixelSet flat = PixelsOf(15);

    Clear();
    SetTextStyle(TriplexFont, VertDir, 3);
    SetTextJustify(LeftText, BottomText);
    OutTextXY(30, 279, "Quorvantis");
    const PixelSet upright = PixelsOf(15);
    // Turned 90 degrees counter-clockwise about the anchor: the text's start at row 279 and its
    // glyph tops at column 30.
    PixelSet turned;
    // The distance along the text becomes rows upwards and the depth becomes columns to the right:
    // (0, 0) lands on (30, 279), (5, 10) on (40, 274).
    for (auto [u, v] : flat) turned.insert({30 + v, 279 - u});
    EXPECT_EQ(upright, turned);
    // The limits are the size 3 metrics: 30 + 23 = 53 for the height, 279 - 124 = 155 for the
    // width.
    for (auto [x, y] : upright) {
        ASSERT_GE(x, 30);
        ASSERT_LE(x, 53);
        ASSERT_GE(y, 155);
        ASSERT_LE(y, 279);
    }
    EXPECT_LT(upright.begin()->first, 33);   // reaches the left column
    EXPECT_GT(upright.rbegin()->first, 48);  // and the descender column of the Q
}

TEST_F(TextTest, OtherJustificationsPlaceTheBoxAroundTheAnchor) {
    SetColor(15);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetTextJustify(RightText, BottomText);
    OutTextXY(200, 100, "AB");
    for (auto [x, y] : PixelsOf(15)) {
        EXPECT_GE(x, 200 - 16);
        EXPECT_LE(x, 200);
        EXPECT_GE(y, 100 - 8);
        EXPECT_LE(y, 100);
    }
    Clear();
    // The box is 16 wide, so centring puts it around x 192 to 208 and the letters must show on
    // both sides of 200.
    SetTextJustify(CenterText, CenterText);
    OutTextXY(200, 100, "AB");
    const PixelSet centred = PixelsOf(15);
    ASSERT_FALSE(centred.empty());
    EXPECT_LT(centred.begin()->first, 200);
    EXPECT_GT(centred.rbegin()->first, 200);
}

TEST_F(TextTest, TextIsClippedToTheViewportAndTheScreen) {
    SetColor(15);
    SetTextStyle(TriplexFont, HorizDir, 10);
    OutTextXY(600, 330, "Wide text off the edge");
    SetTextStyle(DefaultFont, VertDir, 8);
    // Lies left of the screen. With rows stored one after another, an unclipped negative x would
    // write into the row above or before the page.
    OutTextXY(-100, 10, "ABC");
    SetViewPort(100, 100, 150, 150, true);
    SetTextStyle(DefaultFont, HorizDir, 4);
    // Coordinates count from the viewport's corner, so this starts at (100, 100). Five cells of 32
    // pixels are 160 wide, far more than the viewport holds.
    OutTextXY(0, 0, "WWWWW");
    SetViewPort(0, 0, 639, 349, true);
    for (auto [x, y] : PixelsOf(15)) {
        // Leaves out the area of the large text at (600, 330), so that the checks below look at
        // the viewport's text.
        if (x > 600 || y > 330 || x < 100) continue;
        EXPECT_LE(x, 150);
        EXPECT_GE(y, 100);
    }
}

TEST_F(TextTest, UnknownFontFallsBackToTheBitmapFont) {
    // The error is reported, yet the size still takes effect on the bitmap font: 8 * 2 = 16.
    SetTextStyle(7, HorizDir, 2);
    EXPECT_EQ(GraphResult(), grInvalidFont);
    EXPECT_EQ(TextHeight("A"), 16);
}

}  // namespace
