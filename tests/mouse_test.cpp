// The mouse driver interface on the scripted machine: hide counter, ranges, the waiting loops and
// the arrow drawn over the visual page.
#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/graph.h"
#include "platform/adapter.h"
#include "platform/driver.h"
#include "platform/replay/replay.h"
#include "test_support.h"

namespace {

// The driver state and the script are global, so each test puts the machine back for the next one.
struct MouseTest : ::testing::Test {
    void TearDown() override { ReplayReset(); }
};

// Leaves the pointer hidden with the counter at -1, so a test that wants to see it must call
// ShowMouse afterwards.
MouseDriverInfo Reset() {
    MouseDriverInfo info;
    ResetMouse(info);
    return info;
}

TEST_F(MouseTest, ShowAndHideDoNothingBeforeTheResetAndWithoutADriver) {
    // Calls before the reset are not counted at all: two hides and a show leave -1, neither lower
    // nor raised to 0.
    HideMouse();
    HideMouse();
    ShowMouse();
    EXPECT_EQ(MouseDriver.HideCounter, -1);
    EXPECT_FALSE(DriverPointerShown());

    // Without a driver the reset itself changes nothing: it reports no mouse and no buttons, and
    // ShowMouse still has no effect.
    ReplaySetNoMouse(true);
    const MouseDriverInfo info = Reset();
    EXPECT_FALSE(info.Installed);
    EXPECT_EQ(info.NumButtons, 0);
    ShowMouse();
    EXPECT_FALSE(DriverPointerShown());
    EXPECT_EQ(MouseDriver.HideCounter, -1);
}

TEST_F(MouseTest, HideCounterShowsOnlyAtItsMaximum) {
    const MouseDriverInfo info = Reset();
    EXPECT_TRUE(info.Installed);
    EXPECT_GT(info.NumButtons, 0);
    EXPECT_EQ(MouseDriver.HideCounter, -1);
    EXPECT_FALSE(DriverPointerShown());

    ShowMouse();
    EXPECT_TRUE(DriverPointerShown());
    // If the counter rose to 1 here, the next hide would only bring it to 0 and the pointer would
    // stay on the screen.
    ShowMouse();  // already at the maximum: stays there
    EXPECT_EQ(MouseDriver.HideCounter, 0);

    // From 0 the counter goes to -2. The first show brings it to -1, still hidden, and the second
    // to 0.
    HideMouse();
    HideMouse();
    ShowMouse();
    EXPECT_FALSE(DriverPointerShown()) << "two hides need two shows";
    ShowMouse();
    EXPECT_TRUE(DriverPointerShown());
}

TEST_F(MouseTest, ResetRestoresTheWholeScreenRangeAndPageZero) {
    Reset();
    // Moves the counter, both ranges and the page away from their defaults, so that the second
    // Reset has something to undo in each.
    ShowMouse();
    SetMouseXRange(208, 608);
    SetMouseYRange(25, 265);
    SetMousePage(1);
    Reset();
    EXPECT_EQ(MouseDriver.HideCounter, -1);
    EXPECT_EQ(MouseDriver.XMin, 0);
    EXPECT_EQ(MouseDriver.XMax, 639);
    EXPECT_EQ(MouseDriver.YMin, 0);
    EXPECT_EQ(MouseDriver.YMax, 349);
    EXPECT_EQ(MouseDriver.Page, 0);
}

TEST_F(MouseTest, RangesTakeTheirLimitsInEitherOrderAndMoveThePointerInsideAtOnce) {
    struct Case {
        int16_t A, B, Min, Max;
    };
    for (const Case c : {Case{598, 208, 208, 598}, Case{208, 598, 208, 598}, Case{5, 5, 5, 5}}) {
        // Ranges and script would carry over from the case before, so each case starts on a fresh
        // machine.
        ReplayReset();
        Reset();
        // A read takes one step of the script. The first takes the move to the far corner, the
        // later one only a wait, so a changed position can come only from the new ranges.
        ReplayLoadScript("move 639 349\nwait 1\nwait 1\n");
        struct MouseState state;
        ReadMouse(state);
        SetMouseXRange(c.A, c.B);
        // Y gets the limits the other way round, so each unequal pair tests both orders in one
        // pass.
        SetMouseYRange(c.B, c.A);
        EXPECT_EQ(MouseDriver.XMin, c.Min);
        EXPECT_EQ(MouseDriver.XMax, c.Max);
        EXPECT_EQ(MouseDriver.YMin, c.Min);
        EXPECT_EQ(MouseDriver.YMax, c.Max);
        ReadMouse(state);
        EXPECT_EQ(state.X, c.Max) << "the next read already reports a position inside";
        // The range may reach past the screen: YMax stays 598 and the pointer stays at 349, while
        // the range 5..5 pulls it to 5. The explicit type is needed because 349 is an int and Max
        // an int16_t.
        EXPECT_EQ(state.Y, std::min<int16_t>(349, c.Max)) << "349 lies inside 208..598";
    }
}

TEST_F(MouseTest, DeviceMotionAndSetMousePosAreClampedIntoTheRange) {
    Reset();
    SetMouseXRange(208, 608);
    SetMouseYRange(25, 265);
    // One move for each read below. The first is too far left and too low, the second too far
    // right and too high, and the third lies inside and must come through unchanged.
    ReplayLoadScript("move 0 349\nmove 700 -5\nmove 300 100\n");
    struct MouseState state;
    ReadMouse(state);
    EXPECT_EQ(state.X, 208);
    EXPECT_EQ(state.Y, 265);
    ReadMouse(state);
    EXPECT_EQ(state.X, 608);
    EXPECT_EQ(state.Y, 25);
    ReadMouse(state);
    EXPECT_EQ(state.X, 300);
    EXPECT_EQ(state.Y, 100);

    // Takes effect in the driver at once, without a read, and obeys the same limits as the device.
    SetMousePos(-40, 1000);
    EXPECT_EQ(MouseDriver.X, 208);
    EXPECT_EQ(MouseDriver.Y, 265);
    SetMousePos(400, 30);
    EXPECT_EQ(MouseDriver.X, 400);
    EXPECT_EQ(MouseDriver.Y, 30);
}

TEST_F(MouseTest, TextCursorAndPageReachTheDriver) {
    Reset();
    // Three different values, so that swapped arguments would be noticed.
    SetMouseTextCursor(1, 2, 5);
    SetMousePage(1);
    EXPECT_EQ(MouseDriver.TextCursorKind, 1);
    EXPECT_EQ(MouseDriver.TextCursorStart, 2);
    EXPECT_EQ(MouseDriver.TextCursorStop, 5);
    EXPECT_EQ(MouseDriver.Page, 1);
}

TEST_F(MouseTest, WaitReleaseWithNoButtonDownReturnsAfterOneRead) {
    Reset();
    // The wait serves the one read that WaitRelease needs. The move behind it must still be
    // pending, which shows that no second read was made.
    ReplayLoadScript("wait 1\nmove 5 5\n");
    WaitRelease();
    EXPECT_EQ(WaitState.Buttons, 0);
    EXPECT_EQ(MouseDriver.X, 0) << "the move after the first read was taken";
    EXPECT_FALSE(ReplayScriptFinished());
}

TEST_F(MouseTest, WaitReleaseReadsOnlyIntoWaitState) {
    Reset();
    // The two reads into program take the first move and the press. WaitRelease then reads through
    // the second move and the wait up to the release, leaving the last move untaken.
    ReplayLoadScript("move 40 50\ndown\nmove 60 70\nwait 2\nup\nmove 1 1\n");
    struct MouseState program;  // stands for the program's own record
    ReadMouse(program);
    ReadMouse(program);
    ASSERT_EQ(program.Buttons, 1);
    WaitRelease();
    // Had the loop read into this record, it would now hold no button and the position (60, 70).
    EXPECT_EQ(program.Buttons, 1);
    EXPECT_EQ(program.X, 40);
    EXPECT_EQ(program.Y, 50);
    EXPECT_EQ(WaitState.Buttons, 0);
    EXPECT_EQ(WaitState.X, 60);
    EXPECT_EQ(WaitState.Y, 70);
    EXPECT_EQ(MouseDriver.X, 60) << "WaitRelease returned at the release, not later";
}

TEST_F(MouseTest, WaitClickEnteredWithAButtonHeldReturnsAtItsRelease) {
    Reset();
    ReplayLoadScript("down\nwait 2\nup\nmove 9 9\n");
    struct MouseState program;
    ReadMouse(program);
    ASSERT_GT(program.Buttons, 0);
    // The button already held counts as the press. Waiting for a fresh one would run past the
    // release and take the move to (9, 9).
    WaitClick();
    EXPECT_EQ(WaitState.Buttons, 0);
    EXPECT_EQ(MouseDriver.X, 0) << "returned at the release, before the next move";
    EXPECT_FALSE(ReplayScriptFinished());
}

TEST_F(MouseTest, RightAndMiddleButtonsCountAsAPress) {
    // Three single buttons and one pair, since a test for the value 1 alone would miss the others.
    for (const int mask : {1, 2, 4, 3}) {
        ReplayReset();
        Reset();
        // The leading wait gives reads with no button down, on which WaitClick must keep waiting
        // instead of returning at once.
        ReplayLoadScript("wait 3\ndown " + std::to_string(mask) + "\nwait 1\nup\nmove 2 2\n");
        WaitClick();
        EXPECT_EQ(WaitState.Buttons, 0) << "mask " << mask;
        EXPECT_EQ(MouseDriver.X, 0) << "mask " << mask;
        // The very next read takes the move, so WaitClick stopped exactly at the release.
        ReadMouse(WaitState);
        EXPECT_EQ(MouseDriver.X, 2) << "mask " << mask;
    }
}

// The arrow over the visual page: drawn only when shown and on that page, clipped to the screen.
struct ComposeTest : MouseTest {
    // Each page gets its own colour, so a composed pixel tells which page it came from. ShowMouse
    // must follow Reset, which would hide the pointer again.
    void SetUp() override {
        MouseTest::SetUp();
        InitEgaGraphics();
        ASSERT_EQ(GraphResult(), grOk);
        for (int16_t page = 0; page < PageCount; ++page) {
            SetActivePage(page);
            SetFillStyle(SolidFill, static_cast<int16_t>(page + 1));  // page 0 blue, page 1 green
            Bar(0, 0, 639, 349);
        }
        SetActivePage(0);
        Reset();
        ShowMouse();
        SetMousePos(100, 100);
    }
    // Takes things down in the reverse order of SetUp: graphics first, then the machine.
    void TearDown() override {
        CloseGraph();
        MouseTest::TearDown();
    }
    std::vector<uint8_t> Compose() {
        // 99 is no colour of the 16, so a pixel that ComposeScreen leaves unwritten shows up as a
        // difference.
        std::vector<uint8_t> out(ScreenWidth * ScreenHeight, 99);
        ComposeScreen(out.data());
        return out;
    }
    static int At(const std::vector<uint8_t>& out, int x, int y) {
        return out[y * ScreenWidth + x];
    }
    // Counts the arrow's pixels if page is the one on view. The pages are filled with 1 and 2 and
    // the arrow is drawn in 0 and 15, so none of its pixels is lost against the ground.
    static int Differences(const std::vector<uint8_t>& out, int16_t page) {
        const uint8_t* pixels = PagePixels(page);
        int count = 0;
        for (size_t i = 0; i < out.size(); ++i) count += out[i] != pixels[i];
        return count;
    }
};

TEST_F(ComposeTest, ArrowHasItsTipAtThePointerInBlackAndWhite) {
    const std::vector<uint8_t> out = Compose();
    EXPECT_EQ(At(out, 100, 100), 0) << "the tip is the hot spot";
    EXPECT_EQ(At(out, 101, 103), 15);
    EXPECT_EQ(At(out, 99, 100), 1) << "nothing left of the tip";
    EXPECT_EQ(At(out, 100, 99), 1) << "nothing above the tip";
    EXPECT_EQ(At(out, 108, 100), 1) << "the page shows beside the arrow";
    // Bounds the size without fixing the shape: more than 60 pixels, but fewer than a full 11 by
    // 16 block of 176.
    const int changed = Differences(out, 0);
    EXPECT_GT(changed, 60);
    EXPECT_LT(changed, 11 * 16);
}

TEST_F(ComposeTest, NoArrowWhenHiddenOrOnAnotherPage) {
    HideMouse();
    EXPECT_EQ(Differences(Compose(), 0), 0);
    ShowMouse();
    // The pointer is shown but belongs to page 1 while page 0 is on view, so nothing may be drawn.
    SetMousePage(1);
    EXPECT_EQ(Differences(Compose(), 0), 0);
    SetVisualPage(1);
    const std::vector<uint8_t> out = Compose();
    EXPECT_EQ(At(out, 101, 103), 15) << "pointer and visual page both 1";
    EXPECT_EQ(At(out, 300, 300), 2);
    SetMousePage(0);
    EXPECT_EQ(Differences(Compose(), 1), 0);
}

TEST_F(ComposeTest, ArrowIsClippedAtTheScreenEdge) {
    // Only the tip fits on the screen, so exactly one pixel changes. It is also the last element
    // of the buffer, and an unclipped arrow would write past the end.
    SetMousePos(639, 349);
    const std::vector<uint8_t> out = Compose();
    EXPECT_EQ(At(out, 639, 349), 0);
    EXPECT_EQ(Differences(out, 0), 1);
}

}  // namespace
