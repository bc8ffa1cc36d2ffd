// The button table, its hit test, the three drawing states of a table button, and the icon file
// as LoadIcons reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "gfx/graph.h"
#include "platform/replay/replay.h"
#include "shell/shell.h"
#include "test_support.h"
#include "widgets/buttons.h"
#include "widgets/icons.h"

namespace {

// Each test starts with graphics open, the button table filled, all 20 icon slots loaded and the
// screen painted in colour 4. None of the drawing states below uses 4 for a face, bevel or label,
// so a pixel still at 4 means that nothing was drawn there.
class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        // Must be set before InitButtonTable, which takes the rows of records 25 and 26 from it:
        // 103 gives Y1 = 103 and Y2 = 119.
        LetterButtonsY = 103;
        InitButtonTable();
        // Icons of one colour each, so the test can tell which one was put where: the raised
        // icon of tool k in colour 1, its pressed icon in colour 2.
        SetFillStyle(SolidFill, 1);
        Bar(0, 0, 19, 15);
        // Both corners count, so 0..19 by 0..15 is a 20 x 16 image, the size of a tool button's
        // interior.
        ImageBlock raised(ImageSize(0, 0, 19, 15));
        GetImage(0, 0, 19, 15, raised);
        SetFillStyle(SolidFill, 2);
        Bar(0, 0, 19, 15);
        ImageBlock pressed(ImageSize(0, 0, 19, 15));
        GetImage(0, 0, 19, 15, pressed);
        // Slots 1..10 hold raised pictures and 11..20 the pressed ones, so the two pictures of
        // tool k are always ten apart.
        for (int k = 1; k <= 10; ++k) {
            IconImage[k] = raised;
            IconImage[k + 10] = pressed;
        }
        // Painting the whole screen also wipes the two sample icons out of the top-left corner.
        SetFillStyle(SolidFill, 4);
        Bar(0, 0, GetMaxX(), GetMaxY());
    }
    void TearDown() override {
        if (GraphActive()) CloseGraph();
    }
};

// Tools 1..18 stand in two columns, odd numbers from x = 128 and even ones from x = 164, with 28
// pixels from row to row. Record 18 is in the ninth row, so Y1 = 25 + 8 * 28 = 249. Text buttons
// from 19 on step 84 pixels to the right: record 22 starts at 128 + 3 * 84 = 380.
TEST_F(ButtonsTest, TableFollowsItsRule) {
    struct Row {
        int k, x1, x2, y1, y2;
        const char* label;
    };
    const Row rows[] = {
        {1, 128, 150, 25, 42, ""},        {2, 164, 186, 25, 42, ""},
        {9, 128, 150, 137, 154, ""},      {18, 164, 186, 249, 266, ""},
        {19, 128, 192, 279, 295, "New"},  {22, 380, 444, 279, 295, "Process"},
        {24, 548, 612, 279, 295, "Quit"}, {25, 33, 56, 103, 119, "<"},
        {26, 73, 96, 103, 119, ">"},
    };
    EXPECT_EQ(ButtonCount, 26);
    for (const Row& r : rows) {
        const ButtonRecord& b = ButtonTable[r.k];
        EXPECT_EQ(b.X1, r.x1) << r.k;
        EXPECT_EQ(b.X2, r.x2) << r.k;
        EXPECT_EQ(b.Y1, r.y1) << r.k;
        EXPECT_EQ(b.Y2, r.y2) << r.k;
        EXPECT_EQ(b.Label, r.label) << r.k;
    }
    // Labels of records 1 and 2 survive a refill (the result view leaves "Redo" and "Return").
    ButtonTable[1].Label = "Redo";
    InitButtonTable();
    EXPECT_EQ(ButtonTable[1].Label, "Redo");
}

// A point hits only if it lies strictly between X1 and X2 and between Y1 and Y2; the border itself
// misses, and 0 means no button. For button 1 (128..150 by 25..42) the outermost hits are 129 and
// 149 across, 26 and 41 down. The points (157, 30) and (140, 47) fall into the gaps between
// columns and between rows.
TEST_F(ButtonsTest, HitTestIsStrictAndHighestIndexWins) {
    const struct {
        int x, y, expected;
    } cases[] = {
        {128, 30, 0},  {150, 30, 0},  {129, 26, 1},  {129, 25, 0},   {149, 41, 1},   {129, 42, 0},
        {157, 30, 0},  {140, 47, 0},  {165, 60, 4},  {185, 265, 18}, {130, 280, 19}, {611, 294, 24},
        {612, 290, 0}, {34, 104, 25}, {95, 118, 26}, {60, 110, 0},   {0, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ButtonAt(c.x, c.y), c.expected) << c.x << "," << c.y;

    ButtonTable[26] = ButtonTable[25];  // overlapping records: the later one wins
    EXPECT_EQ(ButtonAt(40, 110), 26);

    // The search is limited by ButtonCount, not by what the records hold: (130, 285) lies inside
    // record 19, which is still filled in, yet it must miss.
    ButtonCount = 2;  // the result view: only records 1 and 2 are live
    EXPECT_EQ(ButtonAt(130, 285), 0);
    EXPECT_EQ(ButtonAt(129, 26), 1);
}

// The bevel of a table button: edges, corner steps and which icon fills the interior.
TEST_F(ButtonsTest, ToolButtonStates) {
    // Selected mixes the other two states: the bevel of a raised button around the pressed icon.
    const struct {
        ButtonState state;
        int hi, lo, icon;
    } cases[] = {{Raised, 15, 8, 1}, {Pressed, 8, 15, 2}, {Selected, 15, 8, 2}};
    for (const auto& c : cases) {
        DrawButton(1, c.state);  // 128..150 by 25..42
        EXPECT_EQ(GetPixel(128, 25), c.hi);
        EXPECT_EQ(GetPixel(129, 26), c.hi);
        EXPECT_EQ(GetPixel(128, 43), c.hi);
        EXPECT_EQ(GetPixel(149, 26), c.hi);
        EXPECT_EQ(GetPixel(128, 44), 7);
        EXPECT_EQ(GetPixel(129, 43), 7);
        EXPECT_EQ(GetPixel(151, 25), 7);
        EXPECT_EQ(GetPixel(150, 26), 7);
        EXPECT_EQ(GetPixel(129, 44), c.lo);
        EXPECT_EQ(GetPixel(151, 44), c.lo);
        EXPECT_EQ(GetPixel(151, 26), c.lo);
        EXPECT_EQ(GetPixel(150, 27), c.lo);
        EXPECT_EQ(GetPixel(130, 43), c.lo);
        // The 20 x 16 icon covers the interior 130..149 by 27..42 exactly.
        EXPECT_EQ(GetPixel(130, 27), c.icon);
        EXPECT_EQ(GetPixel(149, 42), c.icon);
        EXPECT_EQ(GetPixel(152, 30), 4);  // nothing drawn outside the bevel
        EXPECT_EQ(GetPixel(128, 45), 4);
    }
}

// The swatch of button 12 fills 170..181 by 170..179, with a one-pixel outline around it from
// (169, 169) to (182, 180). When raised, the outline has the face colour 7 and so can't be seen.
TEST_F(ButtonsTest, SwatchOutlines) {
    // Button 12 (164..186 by 165..182): light blue swatch; pressed, it gets a white outline.
    DrawButton(12, Raised);
    EXPECT_EQ(GetPixel(166, 167), 7);
    EXPECT_EQ(GetPixel(170, 170), 9);
    EXPECT_EQ(GetPixel(181, 179), 9);
    EXPECT_EQ(GetPixel(169, 169), 7);
    DrawButton(12, Pressed);
    EXPECT_EQ(GetPixel(169, 169), 15);
    EXPECT_EQ(GetPixel(182, 180), 15);
    EXPECT_EQ(GetPixel(175, 175), 9);
    // Button 18's white swatch is outlined in black; button 11's swatch is black.
    DrawButton(18, Selected);
    // A white outline would vanish against a white swatch, hence colour 0 here. The point is X1 +
    // 5, Y1 + 4, the same offset as (169, 169) in button 12.
    EXPECT_EQ(GetPixel(169, 253), 0);
    EXPECT_EQ(GetPixel(175, 258), 15);
    DrawButton(11, Raised);
    EXPECT_EQ(GetPixel(140, 175), 0);
    EXPECT_EQ(GetPixel(134, 170), 0);
    EXPECT_EQ(GetPixel(133, 170), 7);
}

// The loops cover the interior, X1 + 2..X2 - 1 by Y1 + 2..Y2, which for record 19 is 130..191 by
// 281..295. Only face and label colours may appear there, so counting one colour counts the
// label's pixels.
TEST_F(ButtonsTest, TextButtonsAndTheButtonCountRule) {
    DrawButton(19, Raised);  // "New": grey face, dark grey label
    int label = 0;
    for (int y = 281; y <= 295; ++y)
        for (int x = 130; x <= 191; ++x) {
            const int c = GetPixel(x, y);
            EXPECT_TRUE(c == 7 || c == 8) << x << "," << y;
            label += c == 8;
        }
    // Without this lower bound the equality below would also hold for a label that was never
    // drawn, with zero on both sides.
    EXPECT_GT(label, 10);
    DrawButton(19, Selected);  // white label
    int white = 0;
    for (int y = 281; y <= 295; ++y)
        for (int x = 130; x <= 191; ++x) white += GetPixel(x, y) == 15;
    // Equal counts show that selecting the button recolours the label without changing its shape
    // or leaving dark pixels behind.
    EXPECT_EQ(white, label);

    // With 4 or fewer live entries button 1 is a text button, whatever its index.
    ButtonCount = 2;
    // The fields go X1, X2, Y1, Y2, Label, so this is 30..94 by 312..328, not two corner points.
    ButtonTable[1] = {30, 94, 312, 328, "Redo"};
    DrawButton(1, Raised);
    int dark = 0;
    for (int y = 314; y <= 328; ++y)
        for (int x = 32; x <= 93; ++x) {
            EXPECT_NE(GetPixel(x, y), 1);  // no icon
            dark += GetPixel(x, y) == 8;
        }
    EXPECT_GT(dark, 10);
}

// Each test runs inside its own empty temporary directory, because LoadIcons looks for IconFile
// relative to the current one. What a test writes there, or leaves out, decides what the loader
// finds.
class IconFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        dir_ = MakeTempDir();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // Read after the directory change, so QUORVANTIS_DATA_DIR has to be an absolute path.
        good_ = ReadFileBytes(std::string(QUORVANTIS_DATA_DIR) + "/quorvant.dat");
    }
    void TearDown() override {
        // Leave the directory before deleting it; the next test also needs a valid current path to
        // save.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        if (GraphActive()) CloseGraph();
    }
    // A failed load ends the program, which arrives here as a ProgramEnded exception carrying the
    // exit code. A return of -1 means that LoadIcons came back normally.
    int ExitCodeOfLoad() {
        try {
            LoadIcons();
        } catch (const ProgramEnded& ended) {
            return ended.ExitCode;
        }
        return -1;
    }
    std::string dir_;
    std::filesystem::path old_;
    std::vector<uint8_t> good_;
};

TEST_F(IconFileTest, BuiltFileHasTwentyIconBlocks) {
    // 20 blocks of 198 bytes. This is an ASSERT because the loops below index the data up to that
    // size.
    ASSERT_EQ(good_.size(), 3960u);
    for (int i = 0; i < 20; ++i) {
        const uint8_t* b = good_.data() + 198 * i;
        // Each block opens with two little-endian words, width - 1 and height - 1, so 19 and 15
        // stand for 20 x 16.
        EXPECT_EQ(b[0] | b[1] << 8, 19);
        EXPECT_EQ(b[2] | b[3] << 8, 15);
    }
    // Each pressed picture differs from its raised one.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(std::equal(good_.begin() + 198 * i, good_.begin() + 198 * (i + 1),
                                good_.begin() + 198 * (i + 10)))
            << "icon " << i + 1;
}

TEST_F(IconFileTest, ExactAndLongerFilesLoad) {
    WriteFileBytes(IconFile, good_);
    EXPECT_EQ(ExitCodeOfLoad(), -1);
    EXPECT_EQ(IconImage[20], std::vector<uint8_t>(good_.end() - 198, good_.end()));
    std::vector<uint8_t> longer = good_;
    // 40 extra bytes after the last block. Icon 20 must still equal the final 198 bytes of the
    // good file, with no 0xAA in it.
    longer.resize(4000, 0xAA);
    WriteFileBytes(IconFile, longer);
    EXPECT_EQ(ExitCodeOfLoad(), -1);
    EXPECT_EQ(IconImage[20], std::vector<uint8_t>(good_.end() - 198, good_.end()));
    EXPECT_TRUE(GraphActive());
}

TEST_F(IconFileTest, MissingOrShortFileEndsTheProgram) {
    // Nothing has been written to the temporary directory yet, so this is the missing file.
    EXPECT_EQ(ExitCodeOfLoad(), 1);
    EXPECT_FALSE(GraphActive());
    // The failed load closed graphics, so it has to be opened again before the second case can
    // show it being closed.
    StartGraphics();
    WriteFileBytes(IconFile, std::vector<uint8_t>(good_.begin(), good_.end() - 1));
    EXPECT_EQ(ExitCodeOfLoad(), 1);
    EXPECT_FALSE(GraphActive());
}

// Runs the generator as a separate process. Bad input must give a non-zero status, a message on
// stderr containing the given fragment, and no output file.
TEST(IconGen, RejectsMalformedText) {
    const std::string dir = MakeTempDir();
    const std::string icongen = std::string(QUORVANTIS_DATA_DIR) + "/icongen";
    const std::string good = std::string(QUORVANTIS_SOURCE_DIR) + "/data/icons.txt";
    std::string text;
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(good);
        text.assign(bytes.begin(), bytes.end());
    }
    // Each text breaks one rule. The first keeps icon 1 intact and gives icon 2 a row of full
    // width, so only the G is wrong. Cutting before "icon 20" leaves 19 icons. "expected 20"
    // serves both the row width and the icon count.
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"a bad colour", text.substr(0, text.find("icon 2")) + "icon 2 bad\n777777777G7777777777\n",
         "not a colour"},
        {"a short row", "icon 1 x\n7777\n", "expected 20"},
        {"too few icons", text.substr(0, text.find("icon 20")), "expected 20"},
        {"icons out of order", "icon 2 x\n", "out of order"},
    };
    for (const auto& c : cases) {
        const std::string in = dir + "/icons.txt", out = dir + "/out.dat";
        WriteFileBytes(in, std::vector<uint8_t>(c.text.begin(), c.text.end()));
        const std::string command =
            "'" + icongen + "' '" + in + "' '" + out + "' 2>" + dir + "/err";
        const int status = std::system(command.c_str());
        EXPECT_NE(status, 0) << c.what;
        const std::vector<uint8_t> err = ReadFileBytes(dir + "/err");
        EXPECT_NE(std::string(err.begin(), err.end()).find(c.message), std::string::npos) << c.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
    // The real text builds the real file.
    const std::string command = "'" + icongen + "' '" + good + "' '" + dir + "/ok.dat'";
    // Also ties the built quorvant.dat to data/icons.txt: the two must match byte for byte.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(dir + "/ok.dat"),
              ReadFileBytes(std::string(QUORVANTIS_DATA_DIR) + "/quorvant.dat"));
    std::filesystem::remove_all(dir);
}

}  // namespace
