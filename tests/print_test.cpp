// The print of the drawing: the canvas as it stands on page 0 (an open dialog's cover taken off)
// through the engine at a print's settings, the very picture `quorvantis-render sirds SAVED.sav
// OUT.png --dpi 300 --width-in 10 --seed N` makes of the drawing saved; its rows for a caller that
// writes them itself; the numbered file; and the replay tool's `print`, which writes what the
// window's Shift+F12 writes, leaving every page as it was.
#include "render/print/print.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/drawing_file.h"
#include "gfx/graph.h"
#include "platform/adapter.h"
#include "platform/snapshot.h"
#include "render/faithful/faithful.h"
#include "render/print/print_file.h"
#include "sirds/sirds.h"
#include "test_support.h"
#include "widgets/dialogs.h"

namespace fs = std::filesystem;

namespace {

// Runs in dir for as long as it lives, then goes back.
struct InFolder {
    std::string Was = fs::current_path().string();
    explicit InFolder(const std::string& dir) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(Was); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
};

// Canvases: nothing drawn; one colour at the edges only (the first and last column and row).
// (BandsDrawing has every colour in bands with a block of 1..7.)
CanvasPixels EmptyCanvas() {
    return CanvasPixels(static_cast<size_t>(CanvasColumns) * CanvasRows, 0);
}
CanvasPixels EdgesCanvas() {
    CanvasPixels canvas = EmptyCanvas();
    for (int y = 0; y < CanvasRows; ++y)
        for (int x = 0; x < CanvasColumns; ++x)
            if (x == 0 || y == 0 || x == CanvasColumns - 1 || y == CanvasRows - 1)
                canvas[static_cast<size_t>(y) * CanvasColumns + x] = 9;
    return canvas;
}

// A stereogram's rows as StreamPrint hands them over, with its form.
struct StreamedPrint {
    Outcome Result;
    bool Begun = false;
    SirdsPictureForm Form;
    std::vector<uint8_t> Pixels;
    int Rows = 0;
};
StreamedPrint Stream(const RenderOptions& options, const CanvasPixels& canvas) {
    StreamedPrint out;
    out.Result = StreamPrint(
        options, canvas, {},
        [&out](const SirdsPictureForm& form) {
            out.Begun = true;
            out.Form = form;
            return Outcome{};
        },
        [&out](const uint8_t* row) {
            out.Pixels.insert(out.Pixels.end(), row, row + out.Form.Width);
            ++out.Rows;
            return Outcome{};
        });
    return out;
}

// The canvas of page 0 as the graphics layer reads it, and the canvas put there.
void PutCanvasOnPage0(const CanvasPixels& canvas) {
    PutImage(CanvasLeft, CanvasTop, CanvasToBlock(canvas), CopyPut);
}
std::vector<uint8_t> Page0() {
    return std::vector<uint8_t>(PagePixels(0), PagePixels(0) + ScreenWidth * ScreenHeight);
}
CanvasPixels CanvasOfPage(const std::vector<uint8_t>& page) {
    CanvasPixels canvas;
    for (int y = CanvasTop; y <= CanvasBottom; ++y)
        for (int x = CanvasLeft; x <= CanvasRight; ++x)
            canvas.push_back(page[static_cast<size_t>(y) * ScreenWidth + x]);
    return canvas;
}

struct Print : testing::Test {
    TempDir Temp;
    std::string D = Temp.Path + "/";
    void SetUp() override { ASSERT_TRUE(OpenRenderGraphics()); }
};

// ---- The picture: the companion's, byte for byte ----

TEST_F(Print, TheFileIsTheCompanionsSirdsOfTheDrawingSaved) {
    struct Case {
        const char* Name;
        CanvasPixels Canvas;
        uint32_t Seed;
        int Threads;
    };
    const Case cases[] = {
        {"bands", BandsDrawing(), 42, 0},
        {"bands, another seed, one thread", BandsDrawing(), 4000000000u, 1},
        {"edges", EdgesCanvas(), 7, 3},
        {"empty", EmptyCanvas(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TempDir folder;
        const std::string saved = folder.Path + "/drawing.sav";
        ASSERT_TRUE(WriteDrawingFile(saved, CanvasToBlock(c.Canvas)));
        std::string err;
        ASSERT_EQ(RunRender({"sirds", saved, folder.Path + "/companion.png", "--dpi", "300",
                             "--width-in", "10", "--seed", std::to_string(c.Seed)},
                            &err),
                  0)
            << err;
        PrintResult result;
        {
            const InFolder in(folder.Path);
            result = WritePrintFile(c.Canvas, c.Seed, c.Threads);
        }
        ASSERT_TRUE(result.Printed) << result.Reason;
        EXPECT_EQ(result.Name, "quorvantis-print-001.png");
        EXPECT_EQ(PrintMessage(result), "printed quorvantis-print-001.png");
        EXPECT_EQ(ReadFileBytes(folder.Path + "/" + result.Name),
                  ReadFileBytes(folder.Path + "/companion.png"));
    }
}

TEST_F(Print, TheDefaultsAreThreeThousandPixelsAt300DpiInBlackAndWhite) {
    const StreamedPrint print = Stream(PrintOptions(42), BandsDrawing());
    ASSERT_FALSE(print.Result) << FailureMessage(*print.Result);
    EXPECT_EQ(print.Form.Width, 3000);
    EXPECT_EQ(print.Form.Dpi, 300);
    EXPECT_TRUE(print.Form.Dots);
    EXPECT_FALSE(print.Form.Rgb);
    ASSERT_EQ(print.Form.Palette.size(), 2u);
    const PngColor black = print.Form.Palette[0], white = print.Form.Palette[1];
    EXPECT_EQ(black.R + black.G + black.B, 0);
    EXPECT_EQ(white.R + white.G + white.B, 3 * 255);
    // The canvas at the screen's 4:3 shape: 241 rows of 480/350 over 401 columns, and the guide
    // band above.
    SirdsSettings settings;
    settings.Dpi = 300;
    settings.GuideMarks = true;
    EXPECT_EQ(print.Form.Height,
              SirdsGuideRows(settings) + SirdsPictureRows(401, 241, 3000, 480.0 / 350));
    EXPECT_EQ(print.Rows, print.Form.Height);
}

// The rows handed to a caller of their own (the web page fills a picture with them) are the
// companion's pixels, at the defaults and at settings the caller changed.
TEST_F(Print, TheRowsAreTheCompanionsPixelsAtAnySettings) {
    struct Case {
        const char* Name;
        std::vector<std::string> Flags;
        void (*Change)(RenderOptions&);
        int Colors;
    };
    const Case cases[] = {
        {"the defaults", {"--dpi", "300", "--width-in", "10"}, [](RenderOptions&) {}, 2},
        {"cross-eyed, 150 dpi, 4 inches",
         {"--cross-eyed", "--dpi", "150", "--width-in", "4"},
         [](RenderOptions& o) {
             o.Engine.Settings.CrossEyed = true;
             o.Engine.Settings.Dpi = 150;
             o.Engine.WidthInches = 4;
         },
         2},
        {"700 pixels, 5 colours, no smoothing, no guide",
         {"--dpi", "300", "--width", "700", "--colors", "5", "--oversample", "1", "--no-guide"},
         [](RenderOptions& o) {
             o.Engine.WidthInches.reset();
             o.Engine.Width = 700;
             o.Engine.Settings.Colors = 5;
             o.Engine.Settings.Oversample = 1;
             o.Engine.Settings.GuideMarks = false;
         },
         5},
    };
    const CanvasPixels canvas = BandsDrawing();
    const std::string saved = D + "drawing.sav";
    ASSERT_TRUE(WriteDrawingFile(saved, CanvasToBlock(canvas)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RenderOptions options = PrintOptions(99);
        options.Engine.Threads = 1;  // as in the web page
        c.Change(options);
        const StreamedPrint print = Stream(options, canvas);
        ASSERT_FALSE(print.Result) << FailureMessage(*print.Result);
        ASSERT_TRUE(print.Begun);

        std::vector<std::string> args = {"sirds", saved, D + "out.png", "--seed", "99"};
        args.insert(args.end(), c.Flags.begin(), c.Flags.end());
        std::string err;
        ASSERT_EQ(RunRender(args, &err), 0) << err;
        int width = 0, height = 0;
        const std::vector<int> companion = ReadEngineIndices(D + "out.png", c.Colors, width, height);
        ASSERT_EQ(print.Form.Width, width);
        ASSERT_EQ(print.Form.Height, height);
        ASSERT_EQ(print.Rows, height);
        EXPECT_EQ(print.Form.Palette.size(), static_cast<size_t>(c.Colors));
        const std::vector<int> streamed(print.Pixels.begin(), print.Pixels.end());
        EXPECT_EQ(streamed, companion);
    }
}

TEST_F(Print, FailuresComeBackAndStopTheRows) {
    // Settings the engine refuses: nothing is begun.
    RenderOptions bad = PrintOptions(1);
    bad.Engine.Settings.Dpi = 5;
    const StreamedPrint refused = Stream(bad, BandsDrawing());
    ASSERT_TRUE(refused.Result);
    EXPECT_EQ(FailureMessage(*refused.Result), SirdsErrorText(SirdsError::Dpi));
    EXPECT_FALSE(refused.Begun);

    // A sink that fails at its tenth row: its failure, and no row after it.
    int rows = 0;
    const Outcome failed = StreamPrint(
        PrintOptions(1), BandsDrawing(), {}, [](const SirdsPictureForm&) { return Outcome{}; },
        [&rows](const uint8_t*) -> Outcome {
            if (++rows == 10) return OtherFailure("the page has no room");
            return std::nullopt;
        });
    ASSERT_TRUE(failed);
    EXPECT_EQ(FailureMessage(*failed), "the page has no room");
    EXPECT_EQ(rows, 10);

    // A begin that fails: no rows at all.
    rows = 0;
    const Outcome notBegun = StreamPrint(
        PrintOptions(1), BandsDrawing(), {},
        [](const SirdsPictureForm&) -> Outcome { return OtherFailure("no picture"); },
        [&rows](const uint8_t*) {
            ++rows;
            return Outcome{};
        });
    ASSERT_TRUE(notBegun);
    EXPECT_EQ(rows, 0);
}

// ---- The drawing as it stands ----

TEST_F(Print, TheCanvasIsPage0sWithAnOpenDialogsCoverTakenOffAndNoPageChanged) {
    const CanvasPixels canvas = BandsDrawing();
    PutCanvasOnPage0(canvas);
    EXPECT_EQ(CanvasAsItStands(), canvas);

    // The confirming question and the file dialog each cover part of the canvas.
    for (const bool fileDialog : {false, true}) {
        SCOPED_TRACE(fileDialog ? "the file dialog" : "the question");
        if (fileDialog) {
            OpenFileDialog(2, "Save screen to disk file");
        } else {
            OpenConfirmDialog(4, "Are you sure?");
        }
        ASSERT_FALSE(SaveUnder.empty());
        const std::vector<uint8_t> covered = Page0();
        EXPECT_NE(CanvasOfPage(covered), canvas) << "the dialog covers no part of the canvas";
        const int16_t active = GetActivePage();
        EXPECT_EQ(CanvasAsItStands(), canvas);
        EXPECT_EQ(Page0(), covered);
        EXPECT_EQ(GetActivePage(), active);
        if (fileDialog) {
            CloseFileDialog();
        } else {
            CloseConfirmDialog();
        }
        EXPECT_TRUE(SaveUnder.empty());
    }
    // The result view shows page 1; page 0 still holds the drawing.
    SetVisualPage(1);
    EXPECT_EQ(CanvasAsItStands(), canvas);
    SetVisualPage(0);
}

// ---- The numbered file ----

TEST_F(Print, TheFileTakesTheFirstFreeNumberAndReplacesNothing) {
    const std::vector<uint8_t> taken = {1, 2, 3};
    WriteFileBytes(D + "quorvantis-print-001.png", taken);
    fs::create_directory(D + "quorvantis-print-002.png");
    PrintResult result;
    {
        const InFolder in(Temp.Path);
        result = WritePrintFile(EdgesCanvas(), 5, 0);
    }
    ASSERT_TRUE(result.Printed) << result.Reason;
    EXPECT_EQ(result.Name, "quorvantis-print-003.png");
    EXPECT_EQ(ReadFileBytes(D + "quorvantis-print-001.png"), taken);
    EXPECT_TRUE(fs::is_directory(D + "quorvantis-print-002.png"));
    EXPECT_EQ(ReadPng(D + "quorvantis-print-003.png").Width, 3000);

    // A folder gone from under the program: nothing written, and why.
    const std::string gone = D + "gone";
    fs::create_directory(gone);
    {
        const InFolder in(gone);
        fs::remove(gone);
        result = WritePrintFile(EdgesCanvas(), 5, 0);
    }
    EXPECT_FALSE(result.Printed);
    EXPECT_FALSE(result.Reason.empty());
    EXPECT_EQ(PrintMessage(result), "could not print: " + result.Reason);
}

}  // namespace

namespace {

// ---- The replay tool's print: the key's file, every page left as it was ----

// Work-screen buttons and the file dialog's buttons.
const std::string ClickSave = "click 244 287\n";
const std::string ClickDoIt = "click 300 222\n";
const std::string ClickAbort = "click 390 222\n";
const std::string ClickProcess = "click 412 287\n";

// The name in the file dialog: Delete empties all but the last character, typing overwrites it.
std::string SaveAs(const std::string& name) {
    std::string keys = ClickSave + "click 230 222\n";
    for (int i = 0; i < 25; ++i) keys += "ext 83\n";
    return keys + "type " + name + "\nkey 13\n" + ClickDoIt;
}

TEST(ReplayPrint, WritesTheCompanionsSirdsOfTheDrawingSavedOnEveryScreenAndChangesNoPage) {
    // A green block, a red disc, saved; then the print on the work screen, over the open file
    // dialog and on the result view, each between two dumps of both pages and two snapshots.
    const auto around = [](const std::string& stage) {
        return "pointer " + stage + ".pointer\ndump 0 " + stage + "-before0.dump\ndump 1 " + stage +
               "-before1.dump\nsnapshot\nprint\ndump 0 " + stage + "-after0.dump\ndump 1 " + stage +
               "-after1.dump\nsnapshot\n";
    };
    const std::string script =
        "click 175 90\nclick 139 201\ndrag 240 45 575 245 4\n"
        "click 139 229\nclick 175 117\nclick 360 140\nclick 410 180\n" +
        SaveAs("a.sav") + "wait 2\n" + around("work") + ClickSave + "wait 2\n" + around("dialog") +
        ClickAbort + ClickProcess + "wait 2\n" + around("result");
    const TempDir temp;
    const ReplayRun run = RunReplay(script, {"--seed 4242"}, temp.Path);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "replay: script ended\n");
    ASSERT_TRUE(fs::exists(run.Path("a.sav")));
    std::string err;
    ASSERT_EQ(RunRender({"sirds", run.Path("a.sav"), run.Path("companion.png"), "--dpi", "300",
                         "--width-in", "10", "--seed", "4242"},
                        &err),
              0)
        << err;
    const std::vector<uint8_t> companion = ReadFileBytes(run.Path("companion.png"));
    for (const char* print :
         {"quorvantis-print-001.png", "quorvantis-print-002.png", "quorvantis-print-003.png"}) {
        SCOPED_TRACE(print);
        ASSERT_TRUE(fs::exists(run.Path(print)));
        EXPECT_EQ(ReadFileBytes(run.Path(print)), companion);
    }
    EXPECT_FALSE(fs::exists(run.Path("quorvantis-print-004.png")));
    for (const char* stage : {"work", "dialog", "result"}) {
        for (const char* page : {"0", "1"}) {
            SCOPED_TRACE(std::string(stage) + ", page " + page);
            EXPECT_EQ(ReadDump(run.Path(std::string(stage) + "-before" + page + ".dump")).Pixels,
                      ReadDump(run.Path(std::string(stage) + "-after" + page + ".dump")).Pixels);
        }
    }
    // The stages are what they say: the dialog covers the canvas on page 0, the result view
    // shows page 1.
    EXPECT_NE(CanvasOfPage(ReadDump(run.Path("work-before0.dump")).Pixels),
              CanvasOfPage(ReadDump(run.Path("dialog-before0.dump")).Pixels));
    EXPECT_EQ(PointerFields(run, "work.pointer")[4], 0);
    EXPECT_EQ(PointerFields(run, "dialog.pointer")[4], 0);
    EXPECT_EQ(PointerFields(run, "result.pointer")[4], 1);
    for (int n = 1; n <= 6; n += 2) {
        SCOPED_TRACE("snapshots " + std::to_string(n) + " and " + std::to_string(n + 1));
        EXPECT_EQ(ReadFileBytes(run.Path(SnapshotName(n))),
                  ReadFileBytes(run.Path(SnapshotName(n + 1))));
    }
}

}  // namespace
