// Helpers shared by the tests.
#include "test_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "base/screen_geometry.h"
#include "gfx/graph.h"
#include "platform/png.h"
#include "platform/replay/replay.h"
#include "render/cli/command_line.h"
#include "sirds/sirds.h"
#include "widgets/frames.h"

namespace fs = std::filesystem;

namespace {

// Gives every directory under path, path itself included, its owner's read, write and search
// rights, so that its entries can be listed and removed. Links are not followed.
void OpenUp(const fs::path& path) {
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder fails S_ISDIR and the walk stays
    // inside the tree.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // This has to come before the listing below, which needs read and search rights on the folder.
    // The mask 07777 drops the file type bits that st_mode also carries: a folder with mode 0500
    // is set to 0700, its group and other bits kept.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
    std::error_code error;
    // Both the constructor and increment report through error instead of throwing, so a folder
    // that cannot be listed just ends its own loop.
    for (fs::directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error))
        OpenUp(entry->path());
}

// The folders MakeTempDir made in this process that may still be there, oldest first.
class TempFolders {
public:
    // The one list of the process, built at the first call and destroyed at normal exit, when its
    // destructor removes what is left.
    static TempFolders& Get() {
        static TempFolders folders;
        return folders;
    }
    void Add(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(path);
    }
    // Takes a path off the list without touching the disk; a path that is not listed changes
    // nothing.
    void Forget(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::erase(paths_, path);
    }
    // The folders made from now on belong to the test starting now.
    void TestStarts() {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The mark is an index: with two folders already listed it is 2, and TestEnds then removes
        // entries 2 onwards and leaves 0 and 1 for the destructor.
        testStart_ = paths_.size();
    }
    // Removes the folders the test that ends made.
    void TestEnds() {
        // The mark is copied out in a scope of its own because RemoveFrom locks the same mutex,
        // which is not recursive; calling it with the lock held would deadlock.
        size_t first = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            first = testStart_;
        }
        RemoveFrom(first);
    }
    // A forked child that ends through exit() leaves its parent's folders alone.
    ~TempFolders() {
        if (getpid() == owner_) RemoveFrom(0);
    }

private:
    // Cuts the list at first and deletes the folders cut off. The deleting runs after the lock is
    // released, on a private copy. Since the names leave the list beforehand, a folder that cannot
    // be removed is reported once and not tried again at exit.
    void RemoveFrom(size_t first) {
        std::vector<std::string> gone;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Forget may have made the list shorter than the mark, and an iterator past the end
            // must not be formed.
            first = std::min(first, paths_.size());
            gone.assign(paths_.begin() + static_cast<std::ptrdiff_t>(first), paths_.end());
            paths_.resize(first);
            testStart_ = std::min(testStart_, first);
        }
        for (const std::string& path : gone) RemoveTree(path);
    }

    // Taken when Get first runs. A fork copies this value, while getpid() in the child gives a new
    // one, which is how the destructor tells them apart.
    const pid_t owner_ = getpid();
    // Guards paths_ and testStart_.
    std::mutex mutex_;
    std::vector<std::string> paths_;
    size_t testStart_ = 0;
};

// Removes each test's folders as the test ends, after its fixture is torn down.
class RemoveTestFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { TempFolders::Get().TestStarts(); }
    void OnTestEnd(const ::testing::TestInfo&) override { TempFolders::Get().TestEnds(); }
};

// gtest's own main runs the tests; the listener joins before it starts them.
[[maybe_unused]] const bool RemovesTestFolders = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemoveTestFolders);
    // The value means nothing in itself; initialising a variable is what makes the lambda run
    // before main. gtest owns the appended listener and deletes it.
    return true;
}();

}  // namespace

// Makes a fresh folder and lists it for removal, so the caller need not delete it. mkdtemp writes
// the real name over the six X's in place, which is why pattern is a writable string and is also
// the result.
std::string MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvantis-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    TempFolders::Get().Add(pattern);
    return pattern;
}

// Returns true when nothing is left at path, which includes a path that was not there to begin
// with. A failure is printed and returned, so callers choose whether it fails the test.
bool RemoveTree(const std::string& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error) {  // a folder without its owner's rights: give them back and try again
        OpenUp(path);
        error.clear();
        fs::remove_all(path, error);
    }
    // symlink_status does not follow links, so a dangling link left at path still counts as there.
    if (!error && !fs::exists(fs::symlink_status(path))) return true;
    std::fprintf(stderr, "test support: cannot remove %s: %s\n", path.c_str(),
                 error ? error.message().c_str() : "still there");
    return false;
}

// Text to put before a command so that it runs without root's rights, which would otherwise pass
// permission checks a test wants to see fail. Without root it is empty and the command runs as it
// is.
std::string UnprivilegedPrefix() {
    if (geteuid() != 0) return "";
    return "setpriv --reuid=" + std::to_string(NobodyId) + " --regid=" + std::to_string(NobodyId) +
           " --clear-groups";
}

TempDir::~TempDir() {
    // A folder that stays behind fails the test through an expectation, as a destructor should not
    // throw.
    EXPECT_TRUE(RemoveTree(Path)) << Path;
    TempFolders::Get().Forget(Path);  // once removed, the name may be taken by another program
}

// A file that cannot be opened gives an empty string here, where ReadFileBytes throws.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets up a folder with the data files and the script, runs the replay program in it through the
// shell, and collects its exit code and both output streams. An empty dir means a new temporary
// folder. A missing help file is skipped, but a missing icon file makes copy_file throw.
ReplayRun RunReplay(const std::string& script, const ReplayOptions& options, const std::string& dir,
                    const std::string& prefix) {
    ReplayRun run;
    run.Dir = dir.empty() ? MakeTempDir() : dir;
    const fs::path data(QUORVANTIS_DATA_DIR);
    if (options.WithIcons)
        fs::copy_file(data / "quorvant.dat", fs::path(run.Dir) / "quorvant.dat",
                      fs::copy_options::overwrite_existing);
    if (options.WithHelp && fs::exists(data / "quorvant.hlp"))
        fs::copy_file(data / "quorvant.hlp", fs::path(run.Dir) / "quorvant.hlp",
                      fs::copy_options::overwrite_existing);
    {
        // The inner scope closes the stream, so the whole script is on disk before the program
        // starts.
        std::ofstream out(run.Dir + "/script.txt");
        out << script;
    }
    // The prefix stands after the cd and so applies to the replay program alone. Flags is left
    // unquoted for the shell to split: "--seed 4711" arrives as two arguments. The folder is in
    // single quotes, so its name may hold spaces but no single quote.
    const std::string command = "cd '" + run.Dir + "' && " + prefix + " '" + QUORVANTIS_REPLAY_BIN +
                                "' " + options.Flags + " script.txt >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Stdout = ReadText(run.Dir + "/stdout.txt");
    run.Stderr = ReadText(run.Dir + "/stderr.txt");
    return run;
}

// With pipefail a pipeline fails if any stage does: "false | cat" gives 1, not 0. The result is -1
// when bash could not be forked or waited for, or was ended by a signal.
int RunBash(const std::string& line) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        execl("/bin/bash", "bash", "-o", "pipefail", "-c", line.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the static destructors and the flushing of
        // stdio buffers copied from the parent; 127 is the shell's own code for a command not
        // found.
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs write while the process may not grow a file beyond limit bytes, then restores the old
// limit. Going past it raises SIGXFSZ, which ends the process by default, so the signal must be
// ignored or handled for write to see an error.
bool UnderFileSizeLimit(long limit, const std::function<bool()>& write) {
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) throw std::runtime_error("getrlimit failed");
    rlimit small = saved;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard one again.
    small.rlim_cur = static_cast<rlim_t>(limit);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("setrlimit failed");
    const bool result = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    return result;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the file only at close, so the stream is checked after it.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string RenderBin() {
    return (fs::path(QUORVANTIS_REPLAY_BIN).parent_path() / "quorvantis-render").string();
}

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

PageDump ReadDump(const std::string& path) {
    PageDump dump{ReadFileBytes(path)};
    // A dump is one byte a pixel, 224,000 in all.
    if (dump.Pixels.size() != 640u * 350u) throw std::runtime_error("bad dump size: " + path);
    return dump;
}

std::vector<int> PointerFields(const ReplayRun& run, const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFileBytes(run.Path(name));
    std::istringstream line(std::string(bytes.begin(), bytes.end()));
    std::vector<int> fields;
    for (int v = 0; line >> v;) fields.push_back(v);
    EXPECT_EQ(fields.size(), 9u);
    // The expectation above does not stop the test, so the list is padded with zeros or cut, and
    // callers can index 0 to 8 in either case.
    fields.resize(9);
    return fields;
}

PngPicture ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Asks libpng to convert whatever the file holds to 8-bit RGB. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    PngPicture picture;
    picture.Rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.Rgb.data(), 0, nullptr)) return {};
    picture.Ok = true;
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
    return picture;
}

// Writes rows already packed for the given format. The row length comes from the data: 8 bytes
// over 4 rows make 2 bytes a row, or 16 pixels at one bit each. Height must not be 0, and data
// must divide evenly into rows.
void WriteTestPng(const std::string& path, int width, int height, const TestPng& format,
                  const std::vector<uint8_t>& data) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const size_t rowBytes = data.size() / height;
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = const_cast<uint8_t*>(data.data()) + rowBytes * y;
    // setjmp returns 0 at first; a libpng error jumps back here with another value and lands in
    // the else branch. Either way control reaches the clean-up below. The rows vector is built
    // before this point, so no jump skips its destructor.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, format.BitDepth, format.ColorType,
                     format.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!format.Palette.empty()) {
            png_set_PLTE(png, info, format.Palette.data(), static_cast<int>(format.Palette.size()));
        }
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    } else {
        ADD_FAILURE() << "libpng refused to write " << path;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::string Click(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

std::string Drag(int x1, int y1, int x2, int y2, int n) {
    std::ostringstream s;
    s << "drag " << x1 << " " << y1 << " " << x2 << " " << y2 << " " << n << "\n";
    return s.str();
}

std::string Colour(int c) {
    // Colours 8 to 15 lie in two columns and four rows, even ones on the left. Colour 12 gives i =
    // 4, so the click is at 139, 229; colour 15 gives i = 7 and 175, 257.
    const int i = c - 8;
    return Click(i % 2 == 0 ? 139 : 175, 173 + 28 * (i / 2));
}

std::string Block(int c, int x1, int y1, int x2, int y2) {
    return ChooseBar + Colour(c) + Drag(x1, y1, x2, y2);
}

// The outcome of InitGraph is not checked here; a test that depends on it asks GraphResult, as
// GeneratorTest does.
void InitEgaGraphics() {
    RegisterBGIdriver(EgaVgaDriver);
    int16_t driver = EGA, mode = EGAHi;
    InitGraph(driver, mode, "");
}

void StartGraphicsInProcess() {
    ReplayReset();
    InitEgaGraphics();
}

// Copies the bar's 17 rows of 579 pixels out of a full 640-wide page, 9,843 bytes, so that two
// bars compare with ==.
std::vector<uint8_t> StatusBar(const uint8_t* page) {
    std::vector<uint8_t> bar;
    for (int y = 312; y <= 328; ++y)
        for (int x = 30; x <= 608; ++x) bar.push_back(page[y * 640 + x]);
    return bar;
}

std::vector<uint8_t> StatusBar(const PageDump& dump) {
    return StatusBar(dump.Pixels.data());
}

// Draws the text with the program's own ShowStatus to get the expected bar. It resets the replay
// machine and leaves graphics closed, so a test with graphics open must start them again
// afterwards.
std::vector<uint8_t> StatusBarShowing(const std::string& text) {
    StartGraphicsInProcess();
    ShowStatus(text);
    std::vector<uint8_t> bar = StatusBar(PagePixels(0));
    CloseGraph();
    return bar;
}

int RunRender(const std::vector<std::string>& args, std::string* err) {
    testing::internal::CaptureStderr();
    const int code = RenderMain(args);
    // The capture is ended even when err is null, since gtest allows only one capture of stderr at
    // a time.
    const std::string text = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = text;
    return code;
}

void ExpectRenderFailures(const std::vector<RenderFailure>& cases, const std::string& dir) {
    const std::set<std::string> before = Entries(dir);
    for (const RenderFailure& c : cases) {
        std::string line;
        for (const std::string& arg : c.Args) line += " " + arg;
        SCOPED_TRACE(line);
        std::string err;
        EXPECT_EQ(RunRender(c.Args, &err), c.Code);
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the program's name.
        EXPECT_EQ(err.rfind("quorvantis-render: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.Says), std::string::npos) << err;
        // A failed run must leave no new file behind and remove none; names are compared, not
        // contents.
        EXPECT_EQ(Entries(dir), before);
    }
}

std::vector<uint8_t> BandsDrawing() {
    std::vector<uint8_t> canvas(static_cast<size_t>(CanvasColumns) * CanvasRows, 0);
    for (int y = 20; y < 220; ++y) {
        for (int x = 30; x < 370; ++x) {
            // Upright bands 40 wide: x = 30 gives 8, x = 100 gives 10, and x = 320 wraps round to
            // 8.
            uint8_t c = static_cast<uint8_t>(8 + (x / 40) % 8);
            // The lower left corner takes colours 1 to 7 instead, changing with each row: row 151
            // gives 1 + 4 = 5.
            if (y > 150 && x < 100) c = static_cast<uint8_t>(1 + y % 7);
            canvas[static_cast<size_t>(y) * CanvasColumns + x] = c;
        }
    }
    return canvas;
}

std::vector<int> ReadEngineIndices(const std::string& path, int colors, int& width, int& height) {
    const PngPicture png = ReadPng(path);
    width = png.Width;
    height = png.Height;
    // A pixel whose colour matches none of the first colors palette entries keeps -1. If two
    // entries share a colour, the lower index wins.
    std::vector<int> indices(static_cast<size_t>(png.Width) * png.Height, -1);
    for (size_t i = 0; i < indices.size(); ++i) {
        for (int c = 0; c < colors; ++c) {
            const SirdsColor p = SirdsPalette(c);
            if (png.Rgb[i * 3] == p.R && png.Rgb[i * 3 + 1] == p.G && png.Rgb[i * 3 + 2] == p.B) {
                indices[i] = c;
                break;
            }
        }
    }
    return indices;
}

void WriteDepthPng(const std::string& path, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x / 7 + y / 5) % 16);
    if (!WriteIndexedPng(path, pixels.data(), width, height))
        throw std::runtime_error("cannot write " + path);
}
