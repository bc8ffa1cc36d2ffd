// The machine's snapshot key: the visual page without the pointer, 1280 x 960 in the 16 colours,
// under the lowest free name quorvantis-NNN.png, never over anything; and the replay tool's
// `snapshot`, which does the same in a script.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/driver.h"
#include "platform/replay/replay.h"
#include "platform/snapshot.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A PNG read back as it is stored: its header, its palette and one colour index a pixel.
struct IndexedPicture {
    bool Ok = false;
    int Width = 0, Height = 0, BitDepth = 0, ColourType = -1;
    std::vector<png_color> Palette;
    std::vector<uint8_t> Indices;
    int At(int x, int y) const { return Indices.at(static_cast<size_t>(y) * Width + x); }
};

// Reads the picture from an open file into picture; false when it is no palette PNG.
bool DecodeIndexed(std::FILE* file, IndexedPicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    picture.Width = static_cast<int>(png_get_image_width(png, info));
    picture.Height = static_cast<int>(png_get_image_height(png, info));
    picture.BitDepth = png_get_bit_depth(png, info);
    picture.ColourType = png_get_color_type(png, info);
    bool ok = false;
    if (picture.ColourType == PNG_COLOR_TYPE_PALETTE && picture.Width > 0 && picture.Height > 0) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) != 0)
            picture.Palette.assign(palette, palette + count);
        png_set_packing(png);
        picture.Indices.resize(static_cast<size_t>(picture.Width) * picture.Height);
        for (int y = 0; y < picture.Height; ++y)
            png_read_row(png, &picture.Indices[static_cast<size_t>(y) * picture.Width], nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

IndexedPicture ReadIndexedPng(const std::string& path) {
    IndexedPicture picture;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return picture;
    picture.Ok = DecodeIndexed(file, picture);
    std::fclose(file);
    if (!picture.Ok) return IndexedPicture{};
    return picture;
}

// Expects the picture to be a snapshot of the page: 1280 x 960, four bits a pixel in the
// adapter's 16 colours, each page column twice and the rows by the nearest-row rule.
void ExpectSnapshotOf(const std::string& path, const uint8_t* page) {
    const IndexedPicture picture = ReadIndexedPng(path);
    ASSERT_TRUE(picture.Ok) << path << " is not an indexed PNG";
    ASSERT_EQ(picture.Width, SnapshotWidth);
    ASSERT_EQ(picture.Height, SnapshotHeight);
    EXPECT_EQ(picture.BitDepth, 4);
    ASSERT_EQ(picture.Palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(picture.Palette[i].red, EgaPalette[i][0]) << "colour " << i;
        EXPECT_EQ(picture.Palette[i].green, EgaPalette[i][1]) << "colour " << i;
        EXPECT_EQ(picture.Palette[i].blue, EgaPalette[i][2]) << "colour " << i;
    }
    int wrong = 0;
    for (int y = 0; y < SnapshotHeight; ++y) {
        const int row = PageRowForPictureRow(y, SnapshotHeight);
        for (int x = 0; x < SnapshotWidth; ++x) {
            const int want = page[static_cast<size_t>(row) * ScreenWidth + x / 2];
            if (picture.At(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << path << ": (" << x << ", " << y << ") is " << picture.At(x, y)
                              << ", page row " << row << " has " << want;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ from the page";
}

// The snapshot writes into the current folder: a test's own, for as long as it runs.
struct SnapshotTest : ::testing::Test {
    void SetUp() override {
        Previous = fs::current_path();
        fs::current_path(Dir.Path);
    }
    void TearDown() override {
        fs::current_path(Previous);
        ReplayReset();
        ClearPages();
    }
    std::string Path(const std::string& name) const { return Dir.Path + "/" + name; }
    TempDir Dir;
    fs::path Previous;
};

// Page 0 and page 1 as patterns in which every row and every column differs from its neighbours,
// so that a row or column out of place shows.
void DrawPatterns() {
    for (int16_t page = 0; page < PageCount; ++page) {
        uint8_t* pixels = PageMemory(page);
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                pixels[static_cast<size_t>(y) * ScreenWidth + x] =
                    static_cast<uint8_t>((x * 3 + y * 5 + (x ^ y) + page * 7) & 15);
        MarkPageChanged(page);
    }
}

TEST_F(SnapshotTest, IsTheVisualPageAtTheWindowsShapeWithoutThePointer) {
    DrawPatterns();
    ASSERT_TRUE(DriverReset());
    DriverShow();
    for (const int16_t visual : {0, 1}) {
        SCOPED_TRACE("visual page " + std::to_string(visual));
        SetVisiblePage(visual);
        DriverSetPage(visual);
        DriverSetPosition(300, 100);
        // The arrow is on the screen the user sees, and not in the snapshot.
        std::vector<uint8_t> screen(static_cast<size_t>(ScreenWidth) * ScreenHeight);
        ComposeScreen(screen.data());
        ASSERT_NE(std::vector<uint8_t>(PagePixels(visual), PagePixels(visual) + screen.size()),
                  screen);
        const SnapshotResult result = TakeSnapshot();
        ASSERT_TRUE(result.Saved) << result.Reason;
        EXPECT_EQ(result.Name, SnapshotName(visual + 1));
        EXPECT_EQ(SnapshotMessage(result), "saved " + SnapshotName(visual + 1));
        ExpectSnapshotOf(Path(result.Name), PagePixels(visual));
    }
    EXPECT_EQ(SnapshotName(4), "quorvantis-004.png");
    EXPECT_EQ(Entries(Dir.Path),
              (std::set<std::string>{"quorvantis-001.png", "quorvantis-002.png"}))
        << "nothing but the pictures is left in the folder";
}

TEST_F(SnapshotTest, TheLowestFreeNumberIsTakenAndNothingIsReplaced) {
    struct Case {
        std::vector<std::string> Files, Links, Folders;
        const char* Expected;
    };
    const Case cases[] = {
        {{}, {}, {}, "quorvantis-001.png"},
        {{"quorvantis-001.png"}, {}, {}, "quorvantis-002.png"},
        {{"quorvantis-001.png", "quorvantis-003.png"}, {}, {}, "quorvantis-002.png"},
        {{"quorvantis-002.png", "quorvantis-003.png"}, {}, {}, "quorvantis-001.png"},
        // Other names do not count, whatever their number.
        {{"quorvantis-1.png", "Quorvantis-001.png", "quorvantis-001.PNG"},
         {},
         {},
         "quorvantis-001.png"},
        // A link to nowhere and a folder take their names as a file does.
        {{}, {"quorvantis-001.png"}, {"quorvantis-002.png"}, "quorvantis-003.png"},
    };
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        for (const auto& entry : fs::directory_iterator(Dir.Path)) fs::remove_all(entry.path());
        for (const std::string& name : c.Files) WriteFileBytes(Path(name), old);
        for (const std::string& name : c.Links)
            ASSERT_EQ(symlink("nowhere.png", Path(name).c_str()), 0);
        for (const std::string& name : c.Folders) ASSERT_TRUE(fs::create_directory(Path(name)));
        std::set<std::string> expected = Entries(Dir.Path);
        expected.insert(c.Expected);

        const SnapshotResult result = TakeSnapshot();
        ASSERT_TRUE(result.Saved) << result.Reason;
        EXPECT_EQ(result.Name, c.Expected);
        EXPECT_EQ(Entries(Dir.Path), expected);
        for (const std::string& name : c.Files) EXPECT_EQ(ReadFileBytes(Path(name)), old) << name;
        for (const std::string& name : c.Links) EXPECT_TRUE(fs::is_symlink(Path(name)));
        EXPECT_FALSE(fs::exists(Path("nowhere.png"))) << "a link is never written through";
        ExpectSnapshotOf(Path(c.Expected), PagePixels(0));
    }
}

TEST_F(SnapshotTest, AFailureIsToldAndLeavesNothing) {
    DrawPatterns();
    // A write that stops short, as on a full disk.
    SnapshotResult result;
    UnderFileSizeLimit(1000, [&] {
        result = TakeSnapshot();
        return result.Saved;
    });
    EXPECT_FALSE(result.Saved);
    EXPECT_EQ(SnapshotMessage(result), "could not save a picture: file too large");
    EXPECT_TRUE(fs::is_empty(Dir.Path));

    // Every number taken.
    for (int number = 1; number <= SnapshotLastNumber; ++number)
        WriteFileBytes(Path(SnapshotName(number)), {});
    result = TakeSnapshot();
    EXPECT_FALSE(result.Saved);
    EXPECT_EQ(SnapshotMessage(result),
              "could not save a picture: every name up to quorvantis-999.png is taken");
    EXPECT_EQ(Entries(Dir.Path).size(), static_cast<size_t>(SnapshotLastNumber));
    EXPECT_EQ(fs::file_size(Path("quorvantis-999.png")), 0u);
}

// ---- The replay tool's `snapshot` ----

// Of the two page dumps of a run, the one the screen picture shows outside the pointer's box:
// the visual page at that moment. Fails when neither is.
const PageDump* VisualDump(const ReplayRun& run, const std::string& screen,
                           const std::vector<PageDump>& dumps, const std::string& pointer) {
    const PngPicture picture = ReadPng(run.Path(screen));
    const std::vector<int> p = PointerFields(run, pointer);
    if (!picture.Ok || picture.Width != ScreenWidth || picture.Height != ScreenHeight) {
        ADD_FAILURE() << "cannot read " << screen;
        return nullptr;
    }
    for (const PageDump& dump : dumps) {
        bool same = true;
        for (int y = 0; y < ScreenHeight && same; ++y) {
            for (int x = 0; x < ScreenWidth && same; ++x) {
                const bool underArrow =
                    p[3] == 1 && x >= p[0] && x < p[0] + 11 && y >= p[1] && y < p[1] + 16;
                if (underArrow) continue;
                const uint8_t* rgb = &picture.Rgb[(static_cast<size_t>(y) * ScreenWidth + x) * 3];
                const uint8_t* colour = EgaPalette[dump.At(x, y)];
                same = rgb[0] == colour[0] && rgb[1] == colour[1] && rgb[2] == colour[2];
            }
        }
        if (same) return &dump;
    }
    ADD_FAILURE() << screen << " shows neither page";
    return nullptr;
}

TEST(ReplaySnapshot, WritesTheWorkScreenAndTheResultViewAsTheKeyDoes) {
    // The work screen with the pointer over the canvas; the result view after Process, the
    // pointer hidden; and the result view with its buttons up after a click beside the dots, the
    // pointer shown again.
    struct Moment {
        const char* Name;
        std::string Input;
        bool PointerShown;
    };
    const Moment moments[] = {
        {"work", "move 400 150\n", true},
        {"result", Click(412, 287), false},
        {"buttons", Click(600, 150), true},
    };
    std::string script;
    for (const Moment& m : moments) {
        const std::string name = m.Name;
        script += m.Input + "snapshot\ndump 0 " + name + "0.dump\ndump 1 " + name +
                  "1.dump\nscreen " + name + ".png\npointer " + name + ".pointer\n";
    }
    const ReplayRun run = RunReplay(script, ReplayOptions{"--seed 7"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "replay: script ended\n");
    int number = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.Name);
        const std::string name = m.Name;
        const std::vector<PageDump> dumps = {ReadDump(run.Path(name + "0.dump")),
                                             ReadDump(run.Path(name + "1.dump"))};
        EXPECT_EQ(PointerFields(run, name + ".pointer")[3], m.PointerShown ? 1 : 0);
        const PageDump* visual = VisualDump(run, name + ".png", dumps, name + ".pointer");
        ASSERT_NE(visual, nullptr);
        ExpectSnapshotOf(run.Path(SnapshotName(++number)), visual->Pixels.data());
    }
    // The result view's dots are in its picture: it is not the work screen again.
    EXPECT_NE(ReadFileBytes(run.Path("quorvantis-001.png")),
              ReadFileBytes(run.Path("quorvantis-002.png")));

    // Every run writes the same bytes.
    const ReplayRun again = RunReplay(script, ReplayOptions{"--seed 7"});
    for (int n = 1; n <= number; ++n)
        EXPECT_EQ(ReadFileBytes(run.Path(SnapshotName(n))),
                  ReadFileBytes(again.Path(SnapshotName(n))))
            << SnapshotName(n);
}

TEST(ReplaySnapshot, APictureThatCannotBeWrittenIsToldAndTheRunGoesOn) {
    const std::string dir = MakeTempDir();
    for (int number = 1; number <= SnapshotLastNumber; ++number)
        WriteFileBytes(dir + "/" + SnapshotName(number), {});
    const ReplayRun run =
        RunReplay("move 400 150\nsnapshot\n" + Click(620, 150) + "dump 0 after.dump\n", {}, dir);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Stderr,
              "replay: line 2: could not save a picture: every name up to quorvantis-999.png is "
              "taken\nreplay: script ended\n");
    EXPECT_TRUE(fs::exists(run.Path("after.dump")));
    EXPECT_EQ(fs::file_size(run.Path("quorvantis-001.png")), 0u);
}

TEST(ReplaySnapshot, TakesNoArguments) {
    const ReplayRun run = RunReplay("snapshot picture.png\n");
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Stderr.find("line 1: expected 'snapshot'"), std::string::npos) << run.Stderr;
}

}  // namespace
