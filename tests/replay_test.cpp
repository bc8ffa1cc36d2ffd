// The scripted machine: when each script command acts, what the output commands write, the bad
// lines it refuses, and the replay tool around the whole program.
#include "platform/replay/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "platform/adapter.h"
#include "platform/driver.h"
#include "platform/machine.h"
#include "platform/png.h"
#include "test_support.h"

namespace {

// Plays short scripts against the replay machine and checks what the program's own input calls
// then see. A test loads a script, then calls ReadMouse or PlatformReadKey; those reads, and not a
// clock, carry the script forward, so the number and order of reads in a test matter. Script, key
// buffer, mouse driver and tone list are global, which is why the fixture resets the mouse before
// a test and the whole replay machine after it. The ReplayTool tests at the end run the built tool
// as a separate process instead and judge it by exit code, streams and the files it leaves.
struct ReplayTest : ::testing::Test {
    void SetUp() override {
        Dir = MakeTempDir();
        // The info is never looked at; the call is made for its effect on the global mouse driver.
        MouseDriverInfo info;
        ResetMouse(info);
    }
    // Without the reset, a half-played script, waiting keys, recorded tones or the no-mouse and
    // no-graphics options would carry over into the next test of this process.
    void TearDown() override {
        ReplayReset();
        std::filesystem::remove_all(Dir);
    }
    std::string Path(const std::string& name) const { return Dir + "/" + name; }
    std::string ReadText(const std::string& name) const {
        const std::vector<uint8_t> bytes = ReadFileBytes(Path(name));
        return std::string(bytes.begin(), bytes.end());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    // Uses up one step of the loaded script, or throws ScriptEnded when none is left.
    struct MouseState Read() {
        struct MouseState state;
        ReadMouse(state);
        return state;
    }
    std::string Dir;
};

// The buttons are a bit mask: 1 for a plain "down", 2 for the right and 4 for the middle button,
// so 6 means right and middle held together.
void ExpectState(const struct MouseState& state, int buttons, int x, int y) {
    EXPECT_EQ(state.Buttons, buttons);
    EXPECT_EQ(state.X, x);
    EXPECT_EQ(state.Y, y);
}

TEST_F(ReplayTest, EachInputCommandIsOneReadAndTheEndThrows) {
    ReplayLoadScript("move 10 10\ndown\nup\n");
    ExpectState(Read(), 0, 10, 10);
    ExpectState(Read(), 1, 10, 10);
    ExpectState(Read(), 0, 10, 10);
    // The script counts as finished as soon as its last input has been taken; the exception comes
    // one read later, and from the key read as well as the mouse read.
    EXPECT_TRUE(ReplayScriptFinished());
    EXPECT_THROW(Read(), ScriptEnded);
    EXPECT_THROW(PlatformReadKey(), ScriptEnded);
}

TEST_F(ReplayTest, CompoundCommandsTakeOneReadAStep) {
    // A click takes three reads: move, press, release. A drag of n steps takes n + 3: the move to
    // its start, the press, n moves and the release, so 7 reads for the first drag and 6 for the
    // second.
    ReplayLoadScript("click 5 6\ndrag 0 0 10 20 4\ndrag 10 0 0 0 3\ndown 2\ndown 4\nwait 2\nup\n");
    ExpectState(Read(), 0, 5, 6);
    ExpectState(Read(), 1, 5, 6);
    ExpectState(Read(), 0, 5, 6);
    // Four equal moves to (10, 20), each position truncated.
    ExpectState(Read(), 0, 0, 0);
    ExpectState(Read(), 1, 0, 0);
    // Positions are worked out from the start of the drag, not summed: step 1 is 10*1/4 = 2 and
    // 20*1/4 = 5, step 3 is 10*3/4 = 7 and 15. Adding a truncated 2 each time would give 4 and 6
    // and miss the end point.
    ExpectState(Read(), 1, 2, 5);
    ExpectState(Read(), 1, 5, 10);
    ExpectState(Read(), 1, 7, 15);
    ExpectState(Read(), 1, 10, 20);
    ExpectState(Read(), 0, 10, 20);
    // Leftwards the parts truncate toward zero too.
    ExpectState(Read(), 0, 10, 0);
    ExpectState(Read(), 1, 10, 0);
    // Here -10*1/3 gives -3 and -10*2/3 gives -6, so x is 7 and then 4. Rounding down would give 6
    // and 3.
    ExpectState(Read(), 1, 7, 0);
    ExpectState(Read(), 1, 4, 0);
    ExpectState(Read(), 1, 0, 0);
    ExpectState(Read(), 0, 0, 0);
    // Right, then middle added; a wait changes nothing; up lifts them all.
    ExpectState(Read(), 2, 0, 0);
    ExpectState(Read(), 6, 0, 0);
    ExpectState(Read(), 6, 0, 0);
    ExpectState(Read(), 6, 0, 0);
    EXPECT_FALSE(ReplayScriptFinished());
    ExpectState(Read(), 0, 0, 0);
    EXPECT_TRUE(ReplayScriptFinished());
}

TEST_F(ReplayTest, KeysArriveInTheBufferOnePerRead) {
    // The text is four characters, counting both blanks, and takes four reads; ext and key take
    // one each, which makes the six reads below.
    ReplayLoadScript("type a  b\next 72\nkey 13\n");
    Read();
    EXPECT_EQ(std::vector<uint8_t>(KeyBuffer.begin(), KeyBuffer.end()), std::vector<uint8_t>{'a'});
    Read();
    Read();
    Read();
    EXPECT_EQ(std::vector<uint8_t>(KeyBuffer.begin(), KeyBuffer.end()),
              (std::vector<uint8_t>{'a', ' ', ' ', 'b'}))
        << "the text keeps its inner blanks";
    Read();
    EXPECT_EQ(KeyBuffer.size(), 6u) << "an extended key queues 0 and its scan code together";
    EXPECT_EQ(KeyBuffer[4], 0);
    EXPECT_EQ(KeyBuffer[5], 72);
    Read();
    EXPECT_EQ(KeyBuffer.back(), 13);
}

// The keyboard holds 15 keystrokes, an extended key one of them: what is typed while nothing reads
// the keys past that is dropped, each with a short beep, and the buffer takes keys again once read.
TEST_F(ReplayTest, TheKeyboardHoldsFifteenKeystrokesAndBeepsAtTheRest) {
    // One extended key and 19 letters take 20 reads. The extended key and the letters a to n fill
    // the 15 places, and o to s are the five dropped.
    ReplayLoadScript("ext 72\ntype abcdefghijklmnopqrs\ntones " + Path("t") + "\nwait 1\n");
    for (int i = 0; i < 20; ++i) Read();
    EXPECT_EQ(KeyStrokesWaiting(), 15);
    // The 15 keystrokes are 16 bytes, since the extended key is 0 followed by 72, the code of 'H'.
    // The length must be given because the text starts with a zero byte, which would otherwise end
    // it at once.
    EXPECT_EQ(std::string(KeyBuffer.begin(), KeyBuffer.end()), std::string("\0Habcdefghijklmn", 16));
    std::string beeps;
    for (int i = 0; i < 5; ++i) beeps += "880 60\n";
    // This read runs the tones command, which stands after the last typed key, and then takes the
    // wait.
    Read();
    EXPECT_EQ(ReadText("t"), beeps) << "a beep for each of the five keys dropped";
    EXPECT_EQ(PlatformReadKey(), 0);
    EXPECT_EQ(KeyStrokesWaiting(), 14) << "the scan code left is the rest of a keystroke read";
    EXPECT_EQ(PlatformReadKey(), 72);
    EXPECT_EQ(KeyStrokesWaiting(), 14);
    // With 14 keystrokes waiting, 'x' takes the last place. The pair 0, 80 and the 'y' are
    // dropped, and 'x' at the back of the buffer shows that no half of the extended key slipped
    // in.
    const uint8_t more[] = {'x', 0, 80, 'y'};
    DriverKeysTyped(more, sizeof more);
    EXPECT_EQ(KeyStrokesWaiting(), 15) << "room for one more: 'x'";
    EXPECT_EQ(KeyBuffer.back(), 'x');
}

TEST_F(ReplayTest, KeyWaitAdvancesOnlyWhenTheBufferIsEmpty) {
    ReplayLoadScript("move 5 6\nwait 2\next 80\nkey 27\nmove 1 1\n");
    // Asking whether a key waits must leave the script where it is: the mouse is still at 0
    // afterwards, although a move is the first command.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(PlatformKeyWaiting()) << "testing takes no step";
    EXPECT_EQ(MouseDriver.X, 0);
    EXPECT_EQ(PlatformReadKey(), 0) << "the wait ran through the move and the wait to the key";
    EXPECT_EQ(MouseDriver.X, 5);
    EXPECT_TRUE(PlatformKeyWaiting());
    EXPECT_EQ(PlatformReadKey(), 80) << "taken from the buffer, no step";
    EXPECT_FALSE(PlatformKeyWaiting());
    // The buffer is empty again, so this read steps the script on to the next key and stops there.
    EXPECT_EQ(PlatformReadKey(), 27);
    EXPECT_FALSE(ReplayScriptFinished()) << "the move after the key is still to come";
    ExpectState(Read(), 0, 1, 1);
}

TEST_F(ReplayTest, CloseIsOneRequestTakenOnce) {
    ReplayLoadScript("wait 1\nclose\nwait 1\n");
    // The first read takes only the wait. The close is a step of its own, so the request appears
    // after the second read, and taking it clears it.
    Read();
    EXPECT_FALSE(PlatformTakeCloseRequest());
    Read();
    EXPECT_TRUE(PlatformTakeCloseRequest());
    EXPECT_FALSE(PlatformTakeCloseRequest());
}

TEST_F(ReplayTest, OutputsActAtTheReadAfterTheInputBeforeThem) {
    // An output is held back until the next read so that it records how the program answered the
    // input before it. The first one has no input before it and so shows the state after the
    // reset.
    ReplayLoadScript("pointer " + Path("p0") + "\nmove 10 10\npointer " + Path("p1") +
                     "\nmove 20 20\ndown 2\npointer " + Path("p2") + "\n");
    Read();
    // The fields are x, y, buttons, shown, page, then the lowest and highest x and the lowest and
    // highest y.
    EXPECT_EQ(ReadText("p0"), "0 0 0 0 0 0 639 0 349\n");
    EXPECT_FALSE(Exists("p1")) << "the program has not yet answered the move";
    ShowMouse();
    // The limits are given in reverse and come back in order as 208 to 598. The pointer, at x 10,
    // is pulled to the nearer limit, 208, and the later move to 20 ends there too.
    SetMouseXRange(598, 208);
    Read();
    EXPECT_EQ(ReadText("p1"), "208 10 0 1 0 208 598 0 349\n");
    Read();
    EXPECT_FALSE(Exists("p2"));
    EXPECT_THROW(Read(), ScriptEnded) << "the outputs at the end run, then the script ends";
    EXPECT_EQ(ReadText("p2"), "208 20 2 1 0 208 598 0 349\n");
}

TEST_F(ReplayTest, TonesListEveryDelayAtTheFrequencySounding) {
    ReplayLoadScript("wait 1\ntones " + Path("t1") + "\nwait 1\ntones " + Path("t2") + "\n");
    Read();
    // A delay is listed with the frequency sounding at that time, 0 for silence, and neighbouring
    // delays at the same frequency stay separate entries. The list is not emptied by writing it:
    // the second file repeats the first one's lines.
    Sound(440);
    Delay(4);
    NoSound();
    Delay(4);
    Delay(10);
    Read();
    EXPECT_EQ(ReadText("t1"), "440 4\n0 4\n0 10\n");
    Sound(1000);
    Delay(65535);
    EXPECT_THROW(Read(), ScriptEnded);
    EXPECT_EQ(ReadText("t2"), "440 4\n0 4\n0 10\n1000 65535\n");
}

// Pages decoded from the PNG the replay wrote, as colour indices through the palette.
std::vector<uint8_t> DecodePng(const std::string& path) {
    const PngPicture picture = ReadPng(path);
    // An unreadable or wrongly sized picture gives an empty vector, which cannot equal a full
    // page, so the comparison in the test fails. Callers that index the result must check its size
    // first.
    if (!picture.Ok || picture.Width != ScreenWidth || picture.Height != ScreenHeight) return {};
    const std::vector<uint8_t>& rgb = picture.Rgb;
    // Colour indices run from 0 to 15, so 255 stays as the mark of a pixel whose colour is not in
    // the palette.
    std::vector<uint8_t> indices(rgb.size() / 3, 255);
    for (size_t i = 0; i < indices.size(); ++i)
        for (uint8_t c = 0; c < 16; ++c)
            if (rgb[3 * i] == EgaPalette[c][0] && rgb[3 * i + 1] == EgaPalette[c][1] &&
                rgb[3 * i + 2] == EgaPalette[c][2])
                indices[i] = c;
    return indices;
}

TEST_F(ReplayTest, ScreenPageAndDumpWriteThePixels) {
    InitEgaGraphics();
    ASSERT_EQ(GraphResult(), grOk);
    // The two pages get different contents so that a mix-up of page numbers would show. On page 1
    // the pixel at x in row 7 has colour x, hence the 9 expected at (9, 7).
    SetActivePage(1);
    for (int16_t x = 0; x < 16; ++x) PutPixel(x, 7, x);
    SetActivePage(0);
    SetFillStyle(SolidFill, 4);
    Bar(50, 60, 70, 80);
    ShowMouse();
    ReplayLoadScript("move 300 200\n" + std::string("screen ") + Path("s.png") + "\npage 0 " +
                     Path("p0.png") + "\ndump 1 " + Path("d1") + "\ndump 0 " + Path("d0") +
                     "\nwait 1\n");
    Read();
    // The four outputs stand after the move, so they are written at the start of this second read.
    Read();

    const std::vector<uint8_t> page0(PagePixels(0), PagePixels(0) + ScreenWidth * ScreenHeight);
    const std::vector<uint8_t> page1(PagePixels(1), PagePixels(1) + ScreenWidth * ScreenHeight);
    EXPECT_EQ(ReadFileBytes(Path("d0")), page0);
    EXPECT_EQ(ReadFileBytes(Path("d1")), page1);
    EXPECT_EQ(ReadDump(Path("d1")).At(9, 7), 9);
    EXPECT_EQ(DecodePng(Path("p0.png")), page0) << "the page without the pointer";

    std::vector<uint8_t> seen(page0.size());
    ComposeScreen(seen.data());
    // Makes sure the pointer really changes the picture; otherwise the next check would also pass
    // for a screen written without it.
    EXPECT_NE(seen, page0);
    EXPECT_EQ(DecodePng(Path("s.png")), seen) << "the screen with the pointer";
    CloseGraph();
}

TEST_F(ReplayTest, AnOutputThatCannotBeWrittenIsAnError) {
    // Loading does not touch the output path. The missing directory is noticed when the command
    // runs, at the first read.
    ReplayLoadScript("pointer " + Dir + "/missing/p\nwait 1\n");
    EXPECT_THROW(Read(), ReplayOutputError);
}

TEST_F(ReplayTest, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* Script;
        int Line;
    };
    const Case cases[] = {
        {"jump 1 2", 1},     {"# note\n\nmove 1 1\n  \nmove 1", 5},
        {"move a b", 1},     {"move 1 2 3", 1},
        {"move 40000 0", 1}, {"down 0", 1},
        {"down 8", 1},       {"up 1", 1},
        {"click 1", 1},      {"drag 0 0 1 1 0", 1},
        {"drag 0 0 1", 1},   {"key 256", 1},
        {"key -1", 1},       {"key 0x41", 1},
        {"ext", 1},          {"type", 1},
        {"type ", 1},        {"wait -1", 1},
        {"wait 1 2", 1},     {"close now", 1},
        {"screen", 1},       {"page 2 x.png", 1},
        {"dump 0", 1},       {"tones", 1},
        {"pointer a b", 1},  {"MOVE 1 1", 1},
    };
    for (const Case& c : cases) {
        try {
            ReplayLoadScript(c.Script);
            ADD_FAILURE() << "accepted: " << c.Script;
        } catch (const ScriptError& error) {
            EXPECT_EQ(error.Line, c.Line) << c.Script;
            EXPECT_NE(std::string(error.what()).find("line " + std::to_string(c.Line)),
                      std::string::npos);
        }
    }
}

TEST_F(ReplayTest, ARefusedScriptLeavesThePreviousOneAndCrLfLinesAreRead) {
    ReplayLoadScript("# windows lines\r\nmove 3 4\r\ntype hi\r\n");
    // The first line of this script is good. If lines took effect while being parsed, the next
    // read would give (1, 1) and not the (3, 4) of the script loaded before.
    EXPECT_THROW(ReplayLoadScript("move 1 1\nbogus\n"), ScriptError);
    ExpectState(Read(), 0, 3, 4);
    Read();
    Read();
    EXPECT_EQ(std::string(KeyBuffer.begin(), KeyBuffer.end()), "hi");
    EXPECT_TRUE(ReplayScriptFinished());
}

TEST_F(ReplayTest, OptionsAndReset) {
    EXPECT_TRUE(PlatformOpenDisplay());
    EXPECT_TRUE(PlatformMouseInstalled());
    EXPECT_EQ(PlatformTimeOfDay(), ReplayFixedTimeOfDay);
    EXPECT_EQ(PlatformTimeOfDay(), ReplayFixedTimeOfDay) << "the clock stands still";
    ReplaySetNoGraphics(true);
    ReplaySetNoMouse(true);
    ReplaySetSeed(7);
    EXPECT_FALSE(PlatformOpenDisplay());
    EXPECT_FALSE(PlatformMouseInstalled());
    EXPECT_EQ(PlatformTimeOfDay(), 7u);
    // The key and the delay leave something behind for the reset to clear.
    KeyBuffer.push_back(1);
    Delay(3);
    ReplayReset();
    EXPECT_TRUE(PlatformOpenDisplay());
    EXPECT_TRUE(PlatformMouseInstalled());
    EXPECT_EQ(PlatformTimeOfDay(), ReplayFixedTimeOfDay);
    EXPECT_TRUE(KeyBuffer.empty());
    EXPECT_TRUE(ReplayTones().empty());
    EXPECT_FALSE(MouseDriver.Active);
}

// ---- The replay tool around the whole program ----

TEST(ReplayTool, RefusesABadCommandLineOrScriptBeforeTheProgramStarts) {
    // Exit code 2 means that the tool refused its command line or script, 1 that the program
    // failed at start-up, and 0 a normal end, whether by the script running out or by the program
    // quitting.
    const ReplayRun bad = RunReplay("move 1 1\nwait 2\nmove x 1\n");
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Stderr.find("line 3"), std::string::npos) << bad.Stderr;
    EXPECT_EQ(bad.Stdout, "");

    const ReplayRun option = RunReplay("wait 1\n", {"--fast"});
    EXPECT_EQ(option.ExitCode, 2);
    EXPECT_NE(option.Stderr.find("usage:"), std::string::npos);

    const ReplayRun seed = RunReplay("wait 1\n", {"--seed -3"});
    EXPECT_EQ(seed.ExitCode, 2);

    const ReplayRun help = RunReplay("", {"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Stdout.find("close"), std::string::npos);
    EXPECT_NE(help.Stdout.find("pointer FILE"), std::string::npos);
}

// A script with no end (a device that never runs dry, an endless pipe) or past any sensible
// length is refused before the program starts, instead of filling the memory.
TEST(ReplayTool, AScriptWithoutEndIsRefused) {
    const std::string replay = QUORVANTIS_REPLAY_BIN;
    // The first two inputs never end. The third is 16 * 1024 * 1024 + 1 bytes, one past the limit,
    // and consists of '#' so that it would be a harmless comment line if size did not matter.
    for (const std::string& line :
         {"'" + replay + "' /dev/zero", "yes 'wait 1' | '" + replay + "' -",
          "head -c 16777217 /dev/zero | tr '\\0' '#' | '" + replay + "' -"}) {
        SCOPED_TRACE(line);
        TempDir dir;
        const std::string err = dir.Path + "/err";
        // The closing test turns the expected exit code 2 into success, so RunBash returns 0 for
        // it and something else for another code.
        EXPECT_EQ(RunBash("cd '" + dir.Path + "' && " + line + " 2>'" + err + "'; [ $? -eq 2 ]"), 0);
        EXPECT_NE(ReadText(err).find("is larger than 16 MB"), std::string::npos) << ReadText(err);
    }
}

TEST(ReplayTool, AScriptThatRunsOutEndsTheReplayWithCodeZero) {
    const ReplayRun run = RunReplay("wait 5\npointer p.txt\n", {"--seed 12"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Stderr.find("replay: script ended"), std::string::npos) << run.Stderr;
    const std::vector<uint8_t> pointer = ReadFileBytes(run.Path("p.txt"));
    const std::string line(pointer.begin(), pointer.end());
    // The match begins at the shown flag: 1 for shown, page 0, then the full ranges. Position and
    // buttons are left out of the check.
    EXPECT_NE(line.find(" 1 0 0 639 0 349\n"), std::string::npos)
        << "the work screen waits with the pointer shown on page 0: " << line;
    std::filesystem::remove_all(run.Dir);
}

TEST(ReplayTool, StartUpFailuresEndWithTheProgramsCodeAndMessages) {
    struct Case {
        const char* Flag;
        const char* Message;
    };
    for (const Case c : {Case{"--no-graphics", "Sorry, you must have at least EGA level graphics"},
                         Case{"--no-mouse", "Sorry, you must have a mouse to use Quorvantis."}}) {
        const ReplayRun run = RunReplay("wait 5\n", {c.Flag});
        EXPECT_EQ(run.ExitCode, 1) << c.Flag;
        EXPECT_NE(run.Stderr.find(c.Message), std::string::npos) << c.Flag << ": " << run.Stderr;
        // The program has to end by itself here, before the script runs out.
        EXPECT_EQ(run.Stderr.find("replay: script ended"), std::string::npos) << c.Flag;
        std::filesystem::remove_all(run.Dir);
    }
}

// The confirmation's Yes and No buttons, from the confirmation box around the screen's centre.
constexpr const char* ClickYes = "click 280 162\n";
constexpr const char* ClickNo = "click 340 162\n";

TEST(ReplayTool, ClosingTheWindowAsksBeforeTheProgramEnds) {
    const ReplayRun kept =
        RunReplay(std::string("wait 2\nclose\nwait 2\n") + ClickNo + "wait 2\npointer p.txt\n");
    EXPECT_EQ(kept.ExitCode, 0);
    EXPECT_NE(kept.Stderr.find("replay: script ended"), std::string::npos) << "No keeps it running";
    const std::vector<uint8_t> pointer = ReadFileBytes(kept.Path("p.txt"));
    // The pointer rests where No was clicked, with the button released again.
    EXPECT_EQ(std::string(pointer.begin(), pointer.end()), "340 162 0 1 0 0 639 0 349\n");
    std::filesystem::remove_all(kept.Dir);

    // The last output stands after the click on Yes, so its file would exist if the program had
    // gone on reading.
    const ReplayRun quit = RunReplay(std::string("wait 2\nclose\nwait 2\n") + ClickYes +
                                     "wait 2\npointer never.txt\n");
    EXPECT_EQ(quit.ExitCode, 0);
    EXPECT_EQ(quit.Stderr.find("replay: script ended"), std::string::npos) << quit.Stderr;
    EXPECT_NE(quit.Stdout, "") << "the exit notice";
    EXPECT_FALSE(std::filesystem::exists(quit.Path("never.txt"))) << "the program ended first";
    std::filesystem::remove_all(quit.Dir);
}

TEST(ReplayTool, EveryRunOfAScriptWritesTheSameBytes) {
    const std::string script =
        "move 100 100\nwait 2\nscreen s.png\npage 0 p.png\ndump 0 d0\ndump 1 d1\n";
    const ReplayRun first = RunReplay(script);
    const ReplayRun second = RunReplay(script);
    for (const char* name : {"s.png", "p.png", "d0", "d1"})
        EXPECT_EQ(ReadFileBytes(first.Path(name)), ReadFileBytes(second.Path(name))) << name;
    EXPECT_NE(ReadFileBytes(first.Path("s.png")), ReadFileBytes(first.Path("p.png")))
        << "the screen shows the pointer, the page does not";
    // Page and screen are compared at one point, 1 right of and 3 below the pointer position (100,
    // 100): blue background on the page, white arrow on the screen.
    EXPECT_EQ(ReadDump(first.Path("d0")).At(101, 103), 1) << "no pointer in a page dump";
    const std::vector<uint8_t> screen = DecodePng(first.Path("s.png"));
    // Stops the test here if decoding failed, because the next line would index an empty vector.
    ASSERT_EQ(screen.size(), 640u * 350u);
    EXPECT_EQ(screen[103 * 640 + 101], 15) << "the arrow on the screen";
    EXPECT_EQ(DecodePng(first.Path("p.png")), ReadDump(first.Path("d0")).Pixels);
    std::filesystem::remove_all(first.Dir);
    std::filesystem::remove_all(second.Dir);
}

}  // namespace
