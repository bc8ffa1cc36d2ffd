// Frames, dialog push buttons, the status line, the whole-screen fill and the letter box.
#include <gtest/gtest.h>

#include "gfx/graph.h"
#include "platform/replay/replay.h"
#include "shell/shell.h"
#include "widgets/frames.h"

namespace {

// Every test starts on a screen filled with colour 4, so pixels that a drawing routine should
// leave alone can be checked for 4.
class FramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        FillScreen(4);
    }
    void TearDown() override {
        // FrameCornerColor is a global that DoubleFrameCorners changes, so it goes back to 0 for
        // the tests that follow.
        FrameCornerColor = 0;
        if (GraphActive()) CloseGraph();
    }
    // Both ends of each range count, so a fully covered rectangle gives (x2 - x1 + 1) * (y2 - y1 +
    // 1).
    static int Count(int x1, int y1, int x2, int y2, int color) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == color;
        return n;
    }
};

TEST_F(FramesTest, FillScreenCoversTheActivePage) {
    EXPECT_EQ(Count(0, 0, 639, 349, 4), 640 * 350);
    // GetPixel reads the active page. Page 1 is filled and counted while active; going back to
    // page 0 then shows that its colour 4 was not touched.
    SetActivePage(1);
    FillScreen(0);
    EXPECT_EQ(Count(0, 0, 639, 349, 0), 640 * 350);
    SetActivePage(0);
    EXPECT_EQ(GetPixel(639, 349), 4);
}

// The canvas frame as the program draws it: cleared to black, sunken, blue corner pixels.
TEST_F(FramesTest, SunkenCanvasBevel) {
    DrawBevelFrame(206, 23, 610, 267, 1, 0, 1);
    EXPECT_EQ(Count(206, 23, 610, 267, 0), 405 * 245);
    const struct {
        int x, y, c;
    } px[] = {
        {205, 22, 8},  {204, 21, 8},  {400, 22, 8},  {205, 200, 8}, {204, 200, 8}, {400, 268, 9},
        {400, 269, 9}, {611, 200, 9}, {612, 200, 9}, {612, 269, 9}, {611, 22, 1},  {612, 21, 1},
        {205, 268, 1}, {204, 269, 1}, {203, 20, 4},  {613, 100, 4}, {400, 270, 4},
    };
    for (const auto& p : px) EXPECT_EQ(GetPixel(p.x, p.y), p.c) << p.x << "," << p.y;
}

// The light shade is the colour plus 8, limited to 15: 2 gives 10, 7 gives 15, and 8 gives 15
// instead of 16. Corner pixels take the colour itself unless the light shade is 15, when they are
// 7.
TEST_F(FramesTest, BevelColoursFillsAndStyles) {
    // Colour 7: light 15, so the corners are 7, sunken top/left in the colour itself.
    DrawBevelFrame(100, 100, 110, 110, 7, 1, 1);
    EXPECT_EQ(GetPixel(105, 105), 7);  // fill 1 fills in the corner colour
    EXPECT_EQ(GetPixel(99, 105), 7);
    EXPECT_EQ(GetPixel(105, 111), 15);
    EXPECT_EQ(GetPixel(111, 99), 7);
    // Raised: light top/left, the colour bottom/right; fill 2 leaves the inside alone.
    DrawBevelFrame(200, 100, 210, 110, 2, 2, 2);
    EXPECT_EQ(GetPixel(205, 105), 4);
    EXPECT_EQ(GetPixel(205, 99), 10);
    EXPECT_EQ(GetPixel(198, 105), 10);
    EXPECT_EQ(GetPixel(205, 112), 2);
    EXPECT_EQ(GetPixel(211, 105), 2);
    EXPECT_EQ(GetPixel(211, 99), 2);  // corner: the colour itself, light is not 15
    // Colour 8: light would be 16, so 15.
    DrawBevelFrame(300, 100, 310, 110, 8, 2, 2);
    EXPECT_EQ(GetPixel(305, 99), 15);
    EXPECT_EQ(GetPixel(311, 99), 7);
    // Any other style draws nothing, not even the fill.
    DrawBevelFrame(400, 100, 410, 110, 1, 0, 3);
    // The frame would span 398..412, so this 17 x 17 square takes in the inside, the frame and one
    // pixel beyond it.
    EXPECT_EQ(Count(397, 97, 413, 113, 4), 17 * 17);
}

// The frame is two pixels thick, at 25 and 26 on the top and left, plus a single dot in each inner
// corner: (27, 27) is drawn but (28, 27) is not. Only the four outermost pixels use
// FrameCornerColor.
TEST_F(FramesTest, DoubleFrameCorners) {
    for (int corner : {1, 0}) {
        FrameCornerColor = static_cast<int16_t>(corner);
        DrawDoubleFrame(25, 25, 99, 89, 15);
        for (auto [x, y] : {std::pair{25, 25}, {99, 25}, {25, 89}, {99, 89}})
            EXPECT_EQ(GetPixel(x, y), corner);
        for (auto [x, y] : {std::pair{27, 27}, {97, 27}, {27, 87}, {97, 87}})
            EXPECT_EQ(GetPixel(x, y), 15);
        EXPECT_EQ(GetPixel(26, 25), 15);
        EXPECT_EQ(GetPixel(26, 26), 15);
        EXPECT_EQ(GetPixel(98, 88), 15);
        EXPECT_EQ(GetPixel(28, 27), 4);
        EXPECT_EQ(GetPixel(50, 50), 4);
    }
}

TEST_F(FramesTest, StatusLine) {
    ShowStatus("Draw line");
    // Blue and white together must fill the whole bar, 579 x 17, so no third colour can be in it.
    EXPECT_EQ(Count(30, 312, 608, 328, 1) + Count(30, 312, 608, 328, 15), 579 * 17);
    // The text starts at (34, 316) in 8 x 8 characters. Nine of them end at x = 105, and from 106
    // on nothing may be white.
    EXPECT_GT(Count(34, 316, 34 + 9 * 8 - 1, 323, 15), 20);
    EXPECT_EQ(Count(34 + 9 * 8, 312, 608, 328, 15), 0);
    EXPECT_EQ(GetPixel(29, 320), 4);
    EXPECT_EQ(GetPixel(609, 320), 4);
    EXPECT_EQ(GetPixel(100, 311), 4);
    EXPECT_EQ(GetPixel(100, 329), 4);
    ShowStatus("");  // an empty text leaves a plain blue bar
    EXPECT_EQ(Count(30, 312, 608, 328, 1), 579 * 17);
    EXPECT_EQ(GetColor(), 15);
}

// State 1 is raised and 2 pressed: 15 and 8 change places while the diagonal corner pixels stay 7.
// The label takes 3 * 8 = 24 pixels from x = 269 and turns from dark grey to white when pressed,
// with the same number of pixels.
TEST_F(FramesTest, PushButtonRaisedAndPressed) {
    // The label rectangle counted below holds only for the default 8 x 8 font at size 1.
    SetTextStyle(DefaultFont, HorizDir, 1);
    DrawPushButton(259, 154, 3, 1, "Yes");  // spans 259..304 by 154..170
    EXPECT_EQ(GetPixel(259, 154), 15);
    EXPECT_EQ(GetPixel(303, 154), 15);
    EXPECT_EQ(GetPixel(259, 169), 15);
    EXPECT_EQ(GetPixel(259, 170), 7);
    EXPECT_EQ(GetPixel(260, 169), 7);
    EXPECT_EQ(GetPixel(304, 154), 7);
    EXPECT_EQ(GetPixel(303, 155), 7);
    EXPECT_EQ(GetPixel(304, 170), 8);
    EXPECT_EQ(GetPixel(261, 169), 8);
    EXPECT_EQ(GetPixel(303, 156), 8);
    EXPECT_EQ(GetPixel(305, 160), 4);
    EXPECT_EQ(GetPixel(280, 171), 4);
    const int label = Count(269, 159, 292, 166, 8);
    EXPECT_GT(label, 10);
    EXPECT_EQ(Count(261, 156, 302, 168, 7) + label, 42 * 13);
    DrawPushButton(259, 154, 3, 2, "Yes");
    EXPECT_EQ(GetPixel(259, 154), 8);
    EXPECT_EQ(GetPixel(304, 170), 15);
    EXPECT_EQ(GetPixel(259, 170), 7);
    EXPECT_EQ(Count(269, 159, 292, 166, 15), label);
}

TEST_F(FramesTest, LetterBoxReplacesTheLargerLetter) {
    // The order is left, right, top, bottom. The letter's field begins three pixels inside, at
    // 28..96 by 28..86, or 69 x 59 pixels.
    LetterBox = {25, 99, 25, 89};
    LetterSize = 8;
    DrawLetterBox();
    const int big = Count(28, 28, 96, 86, 15);
    LetterSize = 7;
    DrawLetterBox();
    const int smaller = Count(28, 28, 96, 86, 15);
    // The larger letter is drawn first on purpose: if its pixels were not cleared, the second
    // count could not be lower.
    EXPECT_LT(smaller, big);
    EXPECT_EQ(Count(28, 28, 96, 86, 1) + smaller, 69 * 59);
    EXPECT_EQ(GetPixel(27, 50), 4);
    EXPECT_EQ(GetPixel(97, 50), 4);
    LetterSize = 1;  // an 8 x 8 letter with its top-left corner at (31, 29)
    DrawLetterBox();
    EXPECT_GT(Count(31, 29, 38, 36, 15), 5);
    EXPECT_EQ(Count(28, 28, 96, 86, 15), Count(31, 29, 38, 36, 15));
    // LetterSize is global and TearDown does not reset it, so the test sets it here itself.
    LetterSize = 4;
}

}  // namespace
