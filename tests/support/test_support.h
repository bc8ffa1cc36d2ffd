// Helpers shared by the tests: running the replay tool on a script in a fresh directory, reading
// its page dumps and files back, building its scripts, and graphics started in the test's own
// process for reference pictures.
#pragma once

#include <png.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct ReplayOptions {
    std::string Flags;      // extra command-line flags, e.g. "--seed 7 --no-mouse"
    bool WithIcons = true;  // copy quorvant.dat into the directory
    bool WithHelp = true;   // copy quorvant.hlp into the directory
};

// The command prefix that runs a program as the unprivileged user nobody (65534) when the tests
// run as root, so that file permissions bind it; "" otherwise, the tests' own user being bound
// by them already.
std::string UnprivilegedPrefix();
constexpr unsigned NobodyId = 65534;

struct ReplayRun {
    int ExitCode = -1;
    std::string Stdout;
    std::string Stderr;
    std::string Dir;  // the directory the program ran in; outputs of the script land here
    std::string Path(const std::string& name) const { return Dir + "/" + name; }
};

// A fresh empty directory under the system's temporary folder. It is removed, with everything in
// it, when the test that made it ends, passed or failed; one made outside any test (a suite's
// set-up) when the test program ends.
std::string MakeTempDir();

// Removes path with everything in it. A folder a test left without its owner's rights (made
// read-only, say) gets them back first. Returns false, naming what is left on standard error, when
// something could not be removed.
bool RemoveTree(const std::string& path);

// A fresh temporary directory that is removed, with everything in it, as it goes out of scope.
struct TempDir {
    std::string Path = MakeTempDir();
    TempDir() = default;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
};

// Runs quorvantis-replay on the script text in a fresh directory from MakeTempDir (or in dir when
// given), under the command prefix when one is given (e.g. UnprivilegedPrefix()).
ReplayRun RunReplay(const std::string& script, const ReplayOptions& options = {},
                    const std::string& dir = "", const std::string& prefix = "");

// Runs a command line with bash -o pipefail, so that a pipeline fails when any of its commands
// fails, not only the last; its exit status, or -1 when it did not exit.
int RunBash(const std::string& line);

// Runs write with the process's file size limit at limit bytes, so that a write stops short there
// as on a full disk; returns what write returned. The careful writer has a write past the limit
// fail rather than end the process, as it does for the programs.
bool UnderFileSizeLimit(long limit, const std::function<bool()>& write);

// The companion's main in this process (render/command_line.h): its exit status, with what it
// wrote to standard error in *err when given.
int RunRender(const std::vector<std::string>& args, std::string* err = nullptr);

// A command of the companion that must fail: its arguments, the exit status it ends with and words
// its message holds.
struct RenderFailure {
    std::vector<std::string> Args;
    int Code;
    const char* Says;
};
// Runs each case with RunRender: its status, its message on standard error starting
// "quorvantis-render: " and holding its words, and the names in dir as they were before it
// (nothing written, nothing left behind).
void ExpectRenderFailures(const std::vector<RenderFailure>& cases, const std::string& dir);

// The companion quorvantis-render as built beside the replay tool.
std::string RenderBin();

// A depth picture for the companion: width x height colour indices in diagonal bands of every
// colour, written as a PNG; throws when it cannot be written.
void WriteDepthPng(const std::string& path, int width, int height);

// A drawing's canvas (CanvasColumns x CanvasRows colour indices) with every colour: bands of
// 8..15, a block of 1..7 and the background.
std::vector<uint8_t> BandsDrawing();

// A stereogram PNG read back as the indices of the engine's first `colors` palette entries, -1
// for a pixel of any other colour; sets width and height.
std::vector<int> ReadEngineIndices(const std::string& path, int colors, int& width, int& height);

// A file's bytes; throws when it cannot be read. WriteFileBytes throws when the file cannot be
// written whole.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A file's text, "" when it cannot be read.
std::string ReadText(const std::string& path);

// The names in dir, hidden ones included.
std::set<std::string> Entries(const std::string& dir);

// A page dump of the replay tool: 640 x 350 colour indices, rows top first.
struct PageDump {
    std::vector<uint8_t> Pixels;
    int At(int x, int y) const { return Pixels.at(static_cast<size_t>(y) * 640 + x); }
};
PageDump ReadDump(const std::string& path);

// The fields of a `pointer` output of the run: X Y BUTTONS SHOWN PAGE XMIN XMAX YMIN YMAX. Expects
// nine of them and always returns nine.
std::vector<int> PointerFields(const ReplayRun& run, const std::string& name);

// A PNG file read back as RGB, three bytes a pixel, rows top first. Ok is false, and the rest
// empty, when the file cannot be read as a picture.
struct PngPicture {
    bool Ok = false;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
};
PngPicture ReadPng(const std::string& path);

// The kind of PNG a test writes: colour type, bits a value, Adam7 interlacing, the palette.
struct TestPng {
    int ColorType = PNG_COLOR_TYPE_GRAY;
    int BitDepth = 8;
    bool Interlaced = false;
    std::vector<png_color> Palette;
};
// Writes raw rows (already packed for the colour type and depth) as a PNG of that kind.
void WriteTestPng(const std::string& path, int width, int height, const TestPng& format,
                  const std::vector<uint8_t>& data);

// Script lines of the replay tool: a click, and a drag done in n moves.
std::string Click(int x, int y);
std::string Drag(int x1, int y1, int x2, int y2, int n = 1);

// The tool buttons of the work screen, as clicks.
inline const std::string ChooseEraser = Click(175, 33);
inline const std::string ChooseScribble = Click(139, 61);
inline const std::string ChooseLine = Click(175, 61);
inline const std::string ChooseRect = Click(139, 89);
inline const std::string ChooseBar = Click(175, 89);
inline const std::string ChooseCircle = Click(139, 117);
inline const std::string ChooseDisc = Click(175, 117);
inline const std::string ChooseCopy = Click(139, 145);
inline const std::string ChoosePaint = Click(175, 145);
// The click on the colour button of colour c (8..15).
std::string Colour(int c);
// A filled rectangle in colour c, leaving the filled-rectangle tool selected.
std::string Block(int c, int x1, int y1, int x2, int y2);

// Graphics in the test's own process: registers the EGA/VGA driver and enters 640 x 350 in 16
// colours on the replay machine as it stands. The caller reads GraphResult() if it cares.
void InitEgaGraphics();
// A fresh replay machine (ReplayReset) with graphics entered as InitEgaGraphics does.
void StartGraphicsInProcess();

// The status bar (30, 312)-(608, 328) of a 640 x 350 page or a page dump, rows top first.
std::vector<uint8_t> StatusBar(const uint8_t* page);
std::vector<uint8_t> StatusBar(const PageDump& dump);
// The status bar as ShowStatus draws the text, rendered on a fresh machine in this process, which
// is left with graphics closed.
std::vector<uint8_t> StatusBarShowing(const std::string& text);
