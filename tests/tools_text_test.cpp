// The text tool driven through the replay tool: where characters land at each letter size, the
// fit test that ends a run, Enter, Esc, control codes and extended keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// LetterSize starts at 4; the arrows step it, then the text tool is chosen in colour 11.
std::string TextToolAtSize(int size) {
    std::string s;
    for (int n = size; n < 4; ++n) s += Click(44, 111);
    for (int n = 4; n < size; ++n) s += Click(84, 111);
    return s + Click(175, 201) + Click(139, 33);
}

struct Cell {
    int X, Y;
};

struct Typed {
    PageDump Before, After;
    std::vector<int> Pointer;  // after the keys
};

// Presses the canvas at (x, y) with the text tool at the size and sends the keys, then reads the
// canvas before the press and after the keys.
Typed TypeAt(int size, int x, int y, const std::string& keys) {
    const std::string script = TextToolAtSize(size) + "dump 0 before.dump\n" + Click(x, y) + keys +
                               "pointer pointer.txt\ndump 0 after.dump\n";
    const ReplayRun run = RunReplay(script);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    return {ReadDump(run.Path("before.dump")), ReadDump(run.Path("after.dump")),
            PointerFields(run, "pointer.txt")};
}

// Every changed pixel is colour 11 inside one of the cells, and every cell received ink.
void ExpectInkIn(const Typed& t, int size, const std::vector<Cell>& cells) {
    const int side = 8 * size;
    std::vector<int> ink(cells.size(), 0);
    int stray = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            if (t.Before.At(x, y) == t.After.At(x, y)) continue;
            if (x < 208 || x > 608 || y < 25 || y > 265) continue;  // status line, hover texts
            bool inside = false;
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i].X <= x && x < cells[i].X + side && cells[i].Y <= y &&
                    y < cells[i].Y + side) {
                    inside = true;
                    ++ink[i];
                    EXPECT_EQ(t.After.At(x, y), 11) << x << "," << y;
                }
            if (!inside && stray++ < 5)
                ADD_FAILURE() << "ink outside the cells at " << x << "," << y;
        }
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_GT(ink[i], 0) << "no character in the cell at " << cells[i].X << "," << cells[i].Y;
}

std::vector<Cell> Row(int x, int y, int count, int step) {
    std::vector<Cell> cells;
    for (int i = 0; i < count; ++i) cells.push_back({x + i * step, y});
    return cells;
}

TEST(TextToolTest, CharactersStopAtTheFirstCodeThatDoesNotFit) {
    const std::string fiftyW(50, 'W');
    const struct {
        const char* Name;
        int Size, X, Y;
        std::string Keys;
        std::vector<Cell> Cells;
    } cases[] = {
        // The 49th cell ends at x 600; the 50th code ends the run.
        {"49 at size 1", 1, 209, 100, "type " + fiftyW + "\n", Row(209, 100, 49, 8)},
        {"six at size 8", 8, 209, 26, "type WWWWWWW\n", Row(209, 26, 6, 64)},
        {"three lines at size 8",
         8,
         209,
         26,
         "type WW\nkey 13\ntype WW\nkey 13\ntype WW\nkey 13\ntype W\n",
         {{209, 26}, {273, 26}, {209, 90}, {273, 90}, {209, 154}, {273, 154}}},
        {"Enter on a full line ends the run", 8, 209, 26, "type WWWWWW\nkey 13\n",
         Row(209, 26, 6, 64)},
        {"no cell fits at the right edge", 4, 580, 100, "type W\n", {}},
        {"no cell fits at the bottom edge", 2, 300, 250, "type W\n", {}},
        {"Esc ends at once", 4, 300, 100, "key 27\n", {}},
        {"control codes draw nothing and keep the position", 2, 300, 100,
         "type W\nkey 8\nkey 9\nkey 1\ntype W\nkey 27\n", Row(300, 100, 2, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Typed t = TypeAt(c.Size, c.X, c.Y, c.Keys);
        ExpectInkIn(t, c.Size, c.Cells);
        // The run is over: pointer shown, range untouched (the whole screen).
        EXPECT_EQ(std::vector<int>(t.Pointer.begin() + 3, t.Pointer.end()),
                  (std::vector<int>{1, 0, 0, 639, 0, 349}));
    }
}

TEST(TextToolTest, ExtendedKeyTypesNothingAndKeepsThePosition) {
    // The up arrow (0, 72) used to draw an "H" and move on: the second W belongs in the second
    // cell, and the third cell stays empty.
    ExpectInkIn(TypeAt(2, 300, 100, "type W\next 72\next 59\ntype W\nkey 27\n"), 2,
                Row(300, 100, 2, 16));
}

TEST(TextToolTest, ExtendedKeyEndsTheRunOnAFullLineLikeAnyOtherCode) {
    // At the end of a full line any code ends the run; an arrow draws nothing, but it is a code
    // that does not fit. With room left it only waits on.
    const std::string full = TextToolAtSize(1) + Click(209, 100) + "type " +
                             std::string(49, 'W') + "\next 77\npointer after.txt\n";
    const ReplayRun ended = RunReplay(full);
    EXPECT_EQ(PointerFields(ended, "after.txt")[3], 1) << "the run ended: pointer shown";
    const std::string room = TextToolAtSize(1) + Click(209, 100) + "type WW\next 77\n" +
                             "pointer after.txt\nkey 27\npointer ended.txt\n";
    const ReplayRun waiting = RunReplay(room);
    EXPECT_EQ(PointerFields(waiting, "after.txt")[3], 0) << "still typing: pointer hidden";
    EXPECT_EQ(PointerFields(waiting, "ended.txt")[3], 1);
}

TEST(TextToolTest, TextIsDrawnOverTheDrawingWithoutItsCellBackground) {
    // A white block under the text: only glyph pixels take the colour, the rest stays white.
    const std::string script = "click 175 89\n" + Click(175, 257) + "drag 290 90 340 120 1\n" +
                               TextToolAtSize(2) + Click(300, 100) + "type WW\nkey 27\n" +
                               "dump 0 after.dump\n";
    const ReplayRun run = RunReplay(script);
    const PageDump after = ReadDump(run.Path("after.dump"));
    int glyph = 0, white = 0;
    for (int y = 100; y < 116; ++y)
        for (int x = 300; x < 332; ++x) {
            const int c = after.At(x, y);
            ASSERT_TRUE(c == 11 || c == 15) << x << "," << y << ": " << c;
            (c == 11 ? glyph : white)++;
        }
    EXPECT_GT(glyph, 0);
    EXPECT_GT(white, 0);
}

}  // namespace
