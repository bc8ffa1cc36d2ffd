// The line editor as a table of key sequences and their results, chirps included, and the cells
// it leaves on the screen.
#include "widgets/line_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/graph.h"
#include "platform/driver.h"
#include "platform/replay/replay.h"
#include "shell/shell.h"

namespace {

constexpr int16_t X = 181, Y = 172;

class LineEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        SetTextStyle(DefaultFont, HorizDir, 1);
    }
    void TearDown() override {
        if (GraphActive()) CloseGraph();
    }
    // Queues the keys as if all were typed before the editor looked (extended keys as 0 and the
    // scan code), runs the editor and returns its result.
    std::string Edit(const std::string& text, const std::vector<int>& keys, int16_t maxLen = 20) {
        for (int k : keys) KeyBuffer.push_back(static_cast<uint8_t>(k));
        return EditLine(X, Y, maxLen, text);
    }
    static int Chirps() { return static_cast<int>(ReplayTones().size() / 15); }
};

constexpr int Home = 71, End = 79, Left = 75, Right = 77, Ins = 82, Del = 83;
constexpr int Enter = 13, Esc = 27, Bs = 8;

TEST_F(LineEditorTest, KeySequences) {
    const struct {
        const char* what;
        std::string text;
        std::vector<int> keys;
        int16_t maxLen;
        std::string result;
        int chirps;
    } cases[] = {
        {"End overwrites the last character",
         "quorvant.sav",
         {0, End, 'x', Enter},
         20,
         "quorvant.sax",
         0},
        {"typing at the end grows the text",
         "quorvant.sav",
         {0, End, 'x', 'y', Enter},
         20,
         "quorvant.saxy",
         0},
        {"Delete twice, then the last", "abc", {0, Del, 0, Del, 0, Del, Enter}, 20, "c", 1},
        {"Backspace at 1 is silent", "abc", {Bs, Enter}, 20, "abc", 0},
        {"Left at 1 chirps", "abc", {0, Left, 'x', Enter}, 20, "xbc", 1},
        {"Right at the end chirps", "abc", {0, End, 0, Right, 'x', Enter}, 20, "abx", 1},
        {"Insert at the maximum chirps", "abcd", {0, Ins, Enter}, 4, "abcd", 1},
        {"Insert opens a gap", "abc", {0, Right, 0, Ins, 'x', Enter}, 20, "axbc", 0},
        {"Insert up to the maximum", "ab", {0, Ins, 0, Ins, 0, Ins, Enter}, 4, "  ab", 1},
        {"a printable key at maxLen is ignored", "abcde", {0, End, 'x', Enter}, 5, "abcde", 0},
        {"typing fills maxLen - 1 at most", "", {'a', 'b', 'c', 'd', Enter}, 3, "ab", 0},
        {"from an empty text", "", {'a', 'b', Enter}, 20, "ab", 0},
        {"Right and End on an empty text", "", {0, Right, 0, End, 'z', Enter}, 20, "z", 1},
        {"Delete on an empty text does nothing", "", {0, Del, Enter}, 20, "", 0},
        {"Esc gives the start text back", "name", {'x', 'y', 0, Del, Esc}, 20, "name", 0},
        {"Esc drops one trailing blank", "ab  ", {'x', Esc}, 20, "ab ", 0},
        {"Enter drops one trailing blank", "ab  ", {0, Home, Enter}, 20, "ab ", 0},
        {"Backspace behind the last character", "ab", {0, End, 'x', Bs, Enter}, 20, "a", 0},
        {"Home then type", "abc", {0, End, 0, Home, 'z', Enter}, 20, "zbc", 0},
        {"controls and high codes are ignored", "abc", {9, 127, 200, 1, 'z', Enter}, 20, "zbc", 0},
        {"unknown extended keys do nothing", "abc", {0, 59, 0, 72, 'z', Enter}, 20, "zbc", 0},
        // Two ordinary keys waiting together are two keys, not one extended key ("a" then "K"
        // once meant Left and lost the typing).
        {"two quick keys are two keys", "", {'a', 'K', Enter}, 20, "aK", 0},
        {"an extended Enter is not Enter", "ab", {0, 13, 'x', Enter}, 20, "xb", 0},
    };
    for (const auto& c : cases) {
        ReplayReset();
        KeyBuffer.clear();
        EXPECT_EQ(Edit(c.text, c.keys, c.maxLen), c.result) << c.what;
        EXPECT_EQ(Chirps(), c.chirps) << c.what;
        EXPECT_TRUE(KeyBuffer.empty()) << c.what;
    }
}

TEST_F(LineEditorTest, ChirpIsFifteenTonesOfFourMs) {
    ErrorChirp();
    const std::vector<int> expected = {220, 240, 260, 280, 300, 320, 340, 360,
                                       380, 400, 400, 380, 360, 340, 320};
    const std::vector<ToneStep>& tones = ReplayTones();
    ASSERT_EQ(tones.size(), expected.size());
    for (size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].Hertz, expected[i]) << i;
        EXPECT_EQ(tones[i].Milliseconds, 4) << i;
    }
    Delay(10);  // the speaker is off afterwards
    EXPECT_EQ(ReplayTones().back().Hertz, 0);
}

TEST_F(LineEditorTest, CellsAndCursor) {
    SetFillStyle(SolidFill, 2);
    Bar(0, 0, GetMaxX(), GetMaxY());
    DrawCharCell(X, Y, "ab", 2, 1);  // the cursor: white cell, black character
    int white = 0, black = 0;
    for (int y = Y - 1; y <= Y + 7; ++y)
        for (int x = X + 8; x <= X + 14; ++x) {
            white += GetPixel(x, y) == 15;
            black += GetPixel(x, y) == 0;
        }
    EXPECT_EQ(white + black, 7 * 9);
    EXPECT_GT(black, 5);
    EXPECT_EQ(GetPixel(X + 15, Y), 2);  // the cell is 7 pixels wide, 9 high
    EXPECT_EQ(GetPixel(X + 8, Y - 2), 2);
    EXPECT_EQ(GetPixel(X + 8, Y + 8), 2);
    DrawCharCell(X, Y, "ab", 3, 1);  // past the end: a blank cell
    for (int y = Y - 1; y <= Y + 7; ++y)
        for (int x = X + 16; x <= X + 22; ++x) EXPECT_EQ(GetPixel(x, y), 15);

    // After Backspace and Enter no cursor is left and the vacated cell is cleared.
    KeyBuffer = {0, End, 'x', Bs, Enter};
    EXPECT_EQ(EditLine(X, Y, 20, "abc"), "ab");
    int cellWhite[4] = {0, 0, 0, 0}, cellBlack[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int y = Y - 1; y <= Y + 7; ++y)
            for (int x = X + 8 * i; x <= X + 8 * i + 6; ++x) {
                cellWhite[i] += GetPixel(x, y) == 15;
                cellBlack[i] += GetPixel(x, y) == 0;
            }
    EXPECT_GT(cellWhite[0], 5);   // a
    EXPECT_GT(cellWhite[1], 5);   // b
    EXPECT_EQ(cellBlack[2], 63);  // where c and the trailing blank stood
    EXPECT_EQ(cellBlack[3], 63);
    EXPECT_LT(cellWhite[0], 40);  // drawn normal, not as the cursor
}

TEST_F(LineEditorTest, ExtendedKeysFromTheScript) {
    // The script queues an extended key as 0 and its code together; plain keys come one a wait.
    ReplayLoadScript("ext 79\ntype xy\nkey 13\n");
    EXPECT_EQ(EditLine(X, Y, 20, "quorvant.sav"), "quorvant.saxy");
    EXPECT_TRUE(ReplayScriptFinished());
}

}  // namespace
