// Drawing files: the file operations under Save and Load, and the two commands end to end through
// the file dialog, with every refusal and failure they must survive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "files/drawing_file.h"
#include "files/find_file.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A canvas colour for every pixel: all sixteen colours, and the edge rows and columns differ from
// their neighbours.
int Pattern(int x, int y) {
    return (x * 7 + y * 3 + (x * y) % 5) % 16;
}

// The canvas block as the image-block layout puts it: header 400, 240; per row the strips of
// planes 3, 2, 1, 0, 51 bytes each, leftmost pixel in bit 7; two spare bytes at the end.
template <typename ColorAt>
std::vector<uint8_t> EncodeCanvas(ColorAt color) {
    std::vector<uint8_t> bytes(DrawingFileSize, 0);
    bytes[0] = 400 & 0xFF;
    bytes[1] = 400 >> 8;
    bytes[2] = 240;
    for (int row = 0; row < 241; ++row)
        for (int plane = 3; plane >= 0; --plane)
            for (int col = 0; col < 401; ++col)
                if ((color(208 + col, 25 + row) >> plane) & 1)
                    bytes[4 + row * 204 + (3 - plane) * 51 + col / 8] |= 0x80 >> (col % 8);
    return bytes;
}

std::vector<uint8_t> PatternFile() {
    return EncodeCanvas(Pattern);
}

bool NoTemporaryLeft(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(".quorvant", 0) == 0) return false;
    return true;
}

// ---- The file operations ----

class DrawingFileTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    std::string dir = MakeTempDir();
    std::string Path(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(DrawingFileTest, WriteThenReadGivesTheBlockBack) {
    const std::vector<uint8_t> block = PatternFile();
    ASSERT_TRUE(WriteDrawingFile(Path("a.sav"), block));
    EXPECT_EQ(ReadFileBytes(Path("a.sav")), block);
    ImageBlock read;
    EXPECT_EQ(ReadDrawingFile(Path("a.sav"), read), DrawingReadResult::Ok);
    EXPECT_EQ(read, block);
    EXPECT_TRUE(NoTemporaryLeft(dir));
}

TEST_F(DrawingFileTest, ReplacingAFileKeepsItsModeAndLeavesNothingBehind) {
    WriteFileBytes(Path("a.sav"), std::vector<uint8_t>(100, 7));
    chmod(Path("a.sav").c_str(), 0640);
    ASSERT_TRUE(WriteDrawingFile(Path("a.sav"), PatternFile()));
    EXPECT_EQ(ReadFileBytes(Path("a.sav")), PatternFile());
    EXPECT_EQ(fs::status(Path("a.sav")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(NoTemporaryLeft(dir));
}

TEST_F(DrawingFileTest, SavingThroughALinkReplacesTheFileItPointsTo) {
    WriteFileBytes(Path("real.sav"), {1, 2, 3});
    fs::create_symlink("real.sav", Path("link.sav"));
    ASSERT_TRUE(WriteDrawingFile(Path("link.sav"), PatternFile()));
    EXPECT_TRUE(fs::is_symlink(Path("link.sav")));
    EXPECT_EQ(ReadFileBytes(Path("real.sav")), PatternFile());
}

TEST_F(DrawingFileTest, FailedWritesLeaveTargetAndDirectoryAsTheyWere) {
    fs::create_directory(Path("dir.sav"));
    WriteFileBytes(Path("plain"), {1, 2, 3});
    ASSERT_EQ(mkfifo(Path("fifo.sav").c_str(), 0644), 0);  // never opened, never replaced
    for (const std::string& name : {Path("dir.sav"), Path("fifo.sav"), Path("plain/x.sav"),
                                    Path("missing/x.sav"), std::string("/proc/x.sav")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteDrawingFile(name, PatternFile()));
    }
    EXPECT_FALSE(WriteDrawingFile("", PatternFile()));
    EXPECT_TRUE(fs::is_directory(Path("dir.sav")));
    EXPECT_TRUE(fs::is_empty(Path("dir.sav")));
    EXPECT_TRUE(fs::is_fifo(Path("fifo.sav")));
    EXPECT_EQ(ReadFileBytes(Path("plain")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(NoTemporaryLeft(dir));
}

// A write that stops short (as on a full disk; here the process's file size limit) must not cost
// the file that was there before.
TEST_F(DrawingFileTest, AWriteThatFailsHalfwayKeepsTheOldFile) {
    const std::vector<uint8_t> old(DrawingFileSize, 0x5A);
    WriteFileBytes(Path("keep.sav"), old);
    EXPECT_FALSE(UnderFileSizeLimit(
        1000, [&] { return WriteDrawingFile(Path("keep.sav"), PatternFile()); }));
    EXPECT_EQ(ReadFileBytes(Path("keep.sav")), old);
    EXPECT_TRUE(NoTemporaryLeft(dir));
}

TEST_F(DrawingFileTest, ReadRefusesWhatIsNotAWholeDrawing) {
    std::vector<uint8_t> shortFile = PatternFile();
    shortFile.pop_back();
    std::vector<uint8_t> foreign = PatternFile();
    foreign[0] = 143;  // 399: a block one pixel narrower
    std::vector<uint8_t> tall = PatternFile();
    tall[2] = 241;
    WriteFileBytes(Path("short.sav"), shortFile);
    WriteFileBytes(Path("foreign.sav"), foreign);
    WriteFileBytes(Path("tall.sav"), tall);
    WriteFileBytes(Path("empty.sav"), {});
    fs::create_directory(Path("dir.sav"));
    ASSERT_EQ(mkfifo(Path("fifo.sav").c_str(), 0644), 0);
    struct Case {
        std::string Name;
        DrawingReadResult Result;
    };
    const Case cases[] = {
        {Path("short.sav"), DrawingReadResult::NotADrawing},
        {Path("foreign.sav"), DrawingReadResult::NotADrawing},
        {Path("tall.sav"), DrawingReadResult::NotADrawing},
        {Path("empty.sav"), DrawingReadResult::NotADrawing},
        {Path("none.sav"), DrawingReadResult::Missing},
        {Path("dir.sav"), DrawingReadResult::Missing},
        {Path("fifo.sav"), DrawingReadResult::Missing},  // never opened, so it cannot block
        {"", DrawingReadResult::Missing},
        {"/proc/self/mem", DrawingReadResult::Unreadable},  // a regular file whose read fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ImageBlock block(5, 9);
        EXPECT_EQ(ReadDrawingFile(c.Name, block), c.Result);
        EXPECT_EQ(block, ImageBlock(5, 9));  // untouched
    }
}

TEST_F(DrawingFileTest, ALongerFileIsReadUpToTheDrawing) {
    std::vector<uint8_t> longer = PatternFile();
    longer.insert(longer.end(), 500, 0xEE);
    WriteFileBytes(Path("long.sav"), longer);
    ImageBlock block;
    EXPECT_EQ(ReadDrawingFile(Path("long.sav"), block), DrawingReadResult::Ok);
    EXPECT_EQ(block, PatternFile());
}

TEST_F(DrawingFileTest, OnlyOrdinaryFilesAreFound) {
    WriteFileBytes(Path("a.sav"), {1});
    fs::create_directory(Path("d"));
    fs::create_symlink("a.sav", Path("link"));
    fs::create_symlink("gone", Path("dangling"));
    EXPECT_TRUE(FindOrdinaryFile(Path("a.sav")));
    EXPECT_TRUE(FindOrdinaryFile(Path("link")));
    EXPECT_FALSE(FindOrdinaryFile(Path("d")));
    EXPECT_FALSE(FindOrdinaryFile(Path("dangling")));
    EXPECT_FALSE(FindOrdinaryFile(Path("b.sav")));
    EXPECT_FALSE(FindOrdinaryFile("/dev/null"));
    EXPECT_FALSE(FindOrdinaryFile(""));
}

// ---- Save and Load end to end ----

// Work-screen buttons and the file dialog's buttons.
const std::string ClickSave = "click 244 287\n";
const std::string ClickLoad = "click 328 287\n";
const std::string ClickDoIt = "click 300 222\n";

// Name in the file dialog: Delete empties all but the last character (extra Deletes only chirp),
// typing overwrites it, Enter keeps the result.
std::string TypeName(const std::string& name) {
    std::string keys = "click 230 222\n";
    for (int i = 0; i < 25; ++i) keys += "ext 83\n";
    if (name.empty()) return keys + "type x\nkey 8\nkey 13\n";
    return keys + "type " + name + "\nkey 13\n";
}

std::string LoadAs(const std::string& name) {
    return ClickLoad + TypeName(name) + ClickDoIt;
}
std::string SaveAs(const std::string& name) {
    return ClickSave + TypeName(name) + ClickDoIt;
}

std::vector<uint8_t> CanvasBlock(const PageDump& dump) {
    return EncodeCanvas([&](int x, int y) { return dump.At(x, y); });
}

TEST(SaveLoadCommands, SaveThenLoadGivesBackEveryCanvasPixel) {
    const TempDir temp;
    const std::string& dir = temp.Path;
    std::vector<uint8_t> input = PatternFile();
    input[DrawingFileSize - 2] = 0xAB;  // the spare bytes carry nothing
    input[DrawingFileSize - 1] = 0xCD;
    WriteFileBytes(dir + "/in.sav", input);
    const std::string script = LoadAs("in.sav") + "dump 0 loaded.dump\n" +
                               // a white scribble across the loaded drawing, then Save
                               "drag 300 100 500 200 10\n" + "dump 0 drawn.dump\n" +
                               SaveAs("out.sav") + "dump 0 saved.dump\n" +
                               // New, answered Yes, clears the canvas
                               "click 160 287\nclick 280 162\ndump 0 cleared.dump\n" +
                               // the name is still out.sav
                               ClickLoad + ClickDoIt + "dump 0 reloaded.dump\n";
    const ReplayRun run = RunReplay(script, {}, dir);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;

    const PageDump loaded = ReadDump(run.Path("loaded.dump"));
    for (int y = 25; y <= 265; ++y)
        for (int x = 208; x <= 608; ++x) ASSERT_EQ(loaded.At(x, y), Pattern(x, y)) << x << "," << y;

    const PageDump drawn = ReadDump(run.Path("drawn.dump"));
    ASSERT_NE(CanvasBlock(drawn), CanvasBlock(loaded));  // the scribble is on the canvas
    std::vector<uint8_t> saved = ReadFileBytes(run.Path("out.sav"));
    ASSERT_EQ(saved.size(), DrawingFileSize);
    saved[DrawingFileSize - 2] = saved[DrawingFileSize - 1] = 0;
    EXPECT_EQ(saved, CanvasBlock(drawn));
    EXPECT_EQ(CanvasBlock(ReadDump(run.Path("saved.dump"))), CanvasBlock(drawn));

    const PageDump cleared = ReadDump(run.Path("cleared.dump"));
    EXPECT_EQ(CanvasBlock(cleared), EncodeCanvas([](int, int) { return 0; }));
    EXPECT_EQ(CanvasBlock(ReadDump(run.Path("reloaded.dump"))), CanvasBlock(drawn));
    EXPECT_TRUE(NoTemporaryLeft(dir));
}

// Save over a file its user may write but not read (mode 0222), as the program run as that user:
// the drawing is written, as a create-or-truncate writes it, and the file keeps its mode; the
// status line goes back to the main loop's without a message.
TEST(SaveLoadCommands, AWriteOnlyFileOfTheUsersIsSavedOver) {
    const TempDir temp;
    const std::string& dir = temp.Path;
    chmod(dir.c_str(), 01777);  // a shared folder, for nobody when the tests run as root
    WriteFileBytes(dir + "/in.sav", PatternFile());
    const std::string name = dir + "/wo.sav";
    WriteFileBytes(name, std::vector<uint8_t>(300, 0x42));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(name.c_str(), NobodyId, NobodyId), 0);
    }
    chmod(name.c_str(), 0222);
    const std::string script = LoadAs("in.sav") + "dump 0 loaded.dump\n" + SaveAs("wo.sav") +
                               "move 412 287\nwait 1\ndump 0 saved.dump\n";
    const ReplayRun run = RunReplay(script, {}, dir, UnprivilegedPrefix());
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(StatusBar(ReadDump(run.Path("saved.dump"))), StatusBarShowing("Generate image"));
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0222u);
    chmod(name.c_str(), 0622);
    std::vector<uint8_t> saved = ReadFileBytes(name);
    ASSERT_EQ(saved.size(), DrawingFileSize);
    saved[DrawingFileSize - 2] = saved[DrawingFileSize - 1] = 0;
    EXPECT_EQ(saved, CanvasBlock(ReadDump(run.Path("loaded.dump"))));
    EXPECT_TRUE(NoTemporaryLeft(dir));
}

// Each refusal: the message on the status line, a wait for one click (a move onto another button
// rewrites nothing meanwhile), the canvas as it was, and any file in the way untouched.
struct Refusal {
    const char* Name;
    bool Save;          // Save (else Load) under Name
    const char* Setup;  // "short", "foreign", "dir", "plain", "read-only", "theirs", or ""
    std::string Message;
    bool Unprivileged = false;  // the program runs as nobody, so that permissions bind it
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << (r.Save ? "Save " : "Load ") << '"' << r.Name << '"';
}

class SaveLoadRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(SaveLoadRefusals, ReportWaitForAClickAndChangeNothing) {
    const Refusal& r = GetParam();
    const TempDir temp;
    const std::string& dir = temp.Path;
    WriteFileBytes(dir + "/in.sav", PatternFile());
    const std::string setup = r.Setup;
    const std::vector<uint8_t> old(300, 0x42);
    std::string prefix;
    if (r.Unprivileged) {
        if (setup == "theirs" && geteuid() != 0) GTEST_SKIP() << "someone else's file needs root";
        chmod(dir.c_str(), 01777);  // a shared folder
        prefix = UnprivilegedPrefix();
    }
    if (setup == "read-only" || setup == "theirs") {
        // The user's own file made read-only, or root's file; either way the folder would
        // allow a rename over it.
        WriteFileBytes(dir + "/" + r.Name, old);
        if (setup == "read-only" && geteuid() == 0) {
            ASSERT_EQ(chown((dir + "/" + r.Name).c_str(), NobodyId, NobodyId), 0);
        }
        chmod((dir + "/" + r.Name).c_str(), setup == "read-only" ? 0444 : 0644);
    } else if (setup == "short") {
        std::vector<uint8_t> bytes = PatternFile();
        bytes.resize(DrawingFileSize - 1);
        WriteFileBytes(dir + "/" + r.Name, bytes);
    } else if (setup == "foreign") {
        std::vector<uint8_t> bytes = PatternFile();
        bytes[0] = 0x3F;
        bytes[1] = 0x02;  // 575 x 241, a block of some other picture
        WriteFileBytes(dir + "/" + r.Name, bytes);
    } else if (setup == "dir") {
        fs::create_directory(dir + "/" + r.Name);
    } else if (setup == "plain") {
        WriteFileBytes(dir + "/plain", {1, 2, 3});
    }
    const std::string script = LoadAs("in.sav") + "dump 0 before.dump\n" +
                               (r.Save ? SaveAs(r.Name) : LoadAs(r.Name)) +
                               "move 412 287\ndump 0 waiting.dump\n"
                               "click 412 287\nwait 1\ndump 0 after.dump\n";
    const ReplayRun run = RunReplay(script, {}, dir, prefix);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump before = ReadDump(run.Path("before.dump"));
    const PageDump waiting = ReadDump(run.Path("waiting.dump"));
    const PageDump after = ReadDump(run.Path("after.dump"));
    EXPECT_EQ(StatusBar(waiting), StatusBarShowing(r.Message));
    EXPECT_EQ(StatusBar(after), StatusBarShowing("Generate image"));  // back in the main loop
    EXPECT_EQ(CanvasBlock(waiting), CanvasBlock(before));
    EXPECT_EQ(CanvasBlock(after), CanvasBlock(before));
    if (setup == "dir") {
        EXPECT_TRUE(fs::is_directory(dir + "/" + r.Name));
        EXPECT_TRUE(fs::is_empty(dir + "/" + r.Name));
    }
    if (setup == "plain") {
        EXPECT_EQ(ReadFileBytes(dir + "/plain"), (std::vector<uint8_t>{1, 2, 3}));
    }
    if (setup == "read-only" || setup == "theirs") {
        EXPECT_EQ(ReadFileBytes(dir + "/" + r.Name), old);
    }
    EXPECT_TRUE(NoTemporaryLeft(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveLoadRefusals,
    ::testing::Values(Refusal{"none.sav", false, "", "Could not find file: none.sav"},
                      Refusal{"dir.sav", false, "dir", "Could not find file: dir.sav"},
                      Refusal{"short.sav", false, "short", "Not a drawing file: short.sav"},
                      Refusal{"foreign.sav", false, "foreign", "Not a drawing file: foreign.sav"},
                      Refusal{"/proc/self/mem", false, "", "Could not read file: /proc/self/mem"},
                      Refusal{"", false, "", "No file name given"},
                      Refusal{"dir.sav", true, "dir", "Could not save file: dir.sav"},
                      Refusal{"plain/x.sav", true, "plain", "Could not save file: plain/x.sav"},
                      Refusal{"/proc/x.sav", true, "", "Could not save file: /proc/x.sav"},
                      Refusal{"", true, "", "No file name given"},
                      Refusal{"ro.sav", true, "read-only", "Could not save file: ro.sav", true},
                      Refusal{"theirs.sav", true, "theirs", "Could not save file: theirs.sav",
                              true}));

}  // namespace

// ---- Names from a DOS disk ----

namespace {

// Files copied from an old PC come in upper case; the old file search ignored case. The program
// starts beside QUORVANT.DAT and shows QUORVANT.HLP as it would the lower-case files, and Load
// and Save of picture.sav use PICTURE.SAV. Two names that match ignoring case match neither.
TEST(DosNames, UpperCaseFilesAreFoundWhenTheExactNameIsNotThere) {
    const fs::path data(QUORVANTIS_DATA_DIR);
    // The first help page, then (in a run of its own, the help having pages to click through)
    // a Load and a Save.
    const std::string help = "move 496 287\nwait 1\nclick 496 287\ndump 1 help.dump\n";
    const std::string script = LoadAs("picture.sav") + "dump 0 loaded.dump\n" +
                               "drag 300 100 500 200 10\n" + SaveAs("picture.sav") +
                               "dump 0 saved.dump\n";
    const TempDir lower, upper;
    WriteFileBytes(lower.Path + "/picture.sav", PatternFile());
    WriteFileBytes(upper.Path + "/PICTURE.SAV", PatternFile());
    fs::copy_file(data / "quorvant.dat", upper.Path + "/QUORVANT.DAT");
    fs::copy_file(data / "quorvant.hlp", upper.Path + "/QUORVANT.HLP");
    ReplayOptions noData;
    noData.WithIcons = noData.WithHelp = false;
    const ReplayRun expectedHelp = RunReplay(help, {}, lower.Path);
    const ReplayRun runHelp = RunReplay(help, noData, upper.Path);
    ASSERT_EQ(runHelp.ExitCode, 0) << runHelp.Stderr;
    EXPECT_EQ(ReadFileBytes(runHelp.Path("help.dump")),
              ReadFileBytes(expectedHelp.Path("help.dump")));
    const ReplayRun expected = RunReplay(script, {}, lower.Path);
    const ReplayRun run = RunReplay(script, noData, upper.Path);
    ASSERT_EQ(expected.ExitCode, 0) << expected.Stderr;
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    for (const char* dump : {"loaded.dump", "saved.dump"}) {
        EXPECT_EQ(ReadFileBytes(run.Path(dump)), ReadFileBytes(expected.Path(dump))) << dump;
    }
    EXPECT_EQ(CanvasBlock(ReadDump(run.Path("loaded.dump"))), PatternFile());
    EXPECT_FALSE(fs::exists(run.Path("picture.sav")));  // saved into PICTURE.SAV
    EXPECT_EQ(ReadFileBytes(run.Path("PICTURE.SAV")), ReadFileBytes(expected.Path("picture.sav")));

    // Two candidates: Load finds none, Save writes the name as typed.
    const TempDir both;
    WriteFileBytes(both.Path + "/TWO.SAV", PatternFile());
    WriteFileBytes(both.Path + "/Two.Sav", PatternFile());
    const ReplayRun ambiguous =
        RunReplay(LoadAs("two.sav") + "move 412 287\ndump 0 refused.dump\nclick 412 287\nwait 1\n" +
                      SaveAs("two.sav"),
                  {}, both.Path);
    ASSERT_EQ(ambiguous.ExitCode, 0) << ambiguous.Stderr;
    EXPECT_EQ(StatusBar(ReadDump(ambiguous.Path("refused.dump"))),
              StatusBarShowing("Could not find file: two.sav"));
    EXPECT_TRUE(fs::exists(ambiguous.Path("two.sav")));
    EXPECT_EQ(ReadFileBytes(ambiguous.Path("TWO.SAV")), PatternFile());
}

}  // namespace

// Told to end from outside (TERM, INT, HUP: a logout, `kill`, Ctrl-C), the program ends at once and
// keeps the drawing as it stands, an open dialog's cover taken off, in the first free
// rescueNN.sav, replacing nothing; an empty canvas is not written. The console says which.
TEST(ToldToEnd, TheDrawingIsKeptInARescueFile) {
    struct Case {
        const char* Signal;
        int Number;
        bool Draw, DialogOpen, FirstTaken;
    };
    const Case cases[] = {
        {"TERM", SIGTERM, true, false, false},
        {"INT", SIGINT, true, true, false},
        {"HUP", SIGHUP, true, false, true},
        {"TERM", SIGTERM, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Signal) + (c.Draw ? " drawn" : " empty") +
                     (c.DialogOpen ? ", Save dialog open" : "") +
                     (c.FirstTaken ? ", rescue01.sav taken" : ""));
        const TempDir temp;
        const std::vector<uint8_t> taken(10, 7);
        if (c.FirstTaken) WriteFileBytes(temp.Path + "/rescue01.sav", taken);
        std::string script;
        if (c.Draw) script += "click 175 90\nclick 139 201\ndrag 240 45 575 245 4\n";
        script += "dump 0 drawn.dump\n";
        if (c.DialogOpen) script += ClickSave + "wait 2\n";
        script += std::string("signal ") + c.Signal + "\nwait 5\n";
        const ReplayRun run = RunReplay(script, {}, temp.Path);
        EXPECT_TRUE(run.ExitCode == 128 + c.Number || run.ExitCode == -1) << run.ExitCode;
        EXPECT_EQ(run.Stderr.find("replay: script ended"), std::string::npos) << "ended at once";
        const std::string rescue = c.FirstTaken ? "rescue02.sav" : "rescue01.sav";
        if (!c.Draw) {
            EXPECT_NE(run.Stderr.find(std::string("quorvantis: ended by ") + c.Signal +
                                      ": the canvas was empty: nothing was saved"),
                      std::string::npos)
                << run.Stderr;
            EXPECT_FALSE(std::filesystem::exists(run.Path(rescue)));
            continue;
        }
        EXPECT_NE(run.Stderr.find(std::string("quorvantis: ended by ") + c.Signal +
                                  ": the drawing was saved as " + rescue),
                  std::string::npos)
            << run.Stderr;
        ASSERT_TRUE(std::filesystem::exists(run.Path(rescue)));
        const PageDump drawn = ReadDump(run.Path("drawn.dump"));
        EXPECT_NE(CanvasBlock(drawn), EncodeCanvas([](int, int) { return 0; }));
        EXPECT_EQ(ReadFileBytes(run.Path(rescue)), CanvasBlock(drawn));
        if (c.FirstTaken) {
            EXPECT_EQ(ReadFileBytes(run.Path("rescue01.sav")), taken);
        }
        // Load opens it, the canvas given back pixel for pixel.
        const ReplayRun loaded =
            RunReplay(LoadAs(rescue) + "dump 0 loaded.dump\n", {}, temp.Path);
        EXPECT_EQ(CanvasBlock(ReadDump(loaded.Path("loaded.dump"))), CanvasBlock(drawn));
    }
}
