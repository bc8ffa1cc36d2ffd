// The careful files: what every writer and reader of the program, the replay tool and the
// companion must survive. Pipes, devices and links in the way, files the user may not write,
// hard links, read-only folders, killed writers, long names, the umask, an output that is an
// input, names swapped for pipes, and pipes as inputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "disk/careful_file.h"
#include "files/drawing_file.h"
#include "platform/png.h"
#include "render/render.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int Code = -1;
    std::string Err;
};

// Runs a bash command line in dir, "$R" standing for quorvantis-render; its standard error kept.
// A pipeline fails when any of its commands fails.
Ran Shell(const std::string& dir, const std::string& line) {
    const std::string script = dir + "/.command.sh";
    std::ofstream(script) << "set -o pipefail\nR='" << RenderBin() << "'\ncd '" << dir << "'\n"
                          << line << "\n";
    const std::string command = "bash '" + script + "' 2>'" + dir + "/.stderr'";
    const int status = std::system(command.c_str());
    Ran ran{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir + "/.stderr")};
    fs::remove(script);
    fs::remove(dir + "/.stderr");
    return ran;
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A drawing with every depth level on it, as a file's bytes.
ImageBlock SomeDrawing() {
    ImageBlock block(DrawingFileSize, 0);
    block[0] = 400 & 0xFF;
    block[1] = 400 >> 8;
    block[2] = 240;
    for (size_t i = 4; i + 2 < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37 % 253);
    return block;
}

class CarefulFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShareFolder();
        // Copies kept for writes in place that cannot go beside their file go here, a folder
        // that every user of the tests may write, as a user's own state folder is theirs.
        fs::create_directory(Path("state"));
        chmod(Path("state").c_str(), 01777);
        setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        WriteFileBytes(Path("good.sav"), SomeDrawing());
        WriteDepthPng(Path("good.png"), 60, 40);
        // The stereogram of good.sav for seed 1, as every output of it below must be.
        const Ran ran = Shell(dir, "\"$R\" stereo good.sav reference.png --seed 1");
        ASSERT_EQ(ran.Code, 0) << ran.Err;
        reference = ReadFileBytes(Path("reference.png"));
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // Lets nobody (65534) in: a shared folder, like /tmp.
    void ShareFolder() const { chmod(dir.c_str(), 01777); }

    // What a file the companion must not write holds before and after the attempt.
    static std::vector<uint8_t> OldBytes() { return std::vector<uint8_t>(300, 0x42); }
    // The companion, run as a user who may not write name, refuses it and changes nothing.
    void ExpectWriteRefused(const std::string& name) const {
        const std::set<std::string> before = Entries(dir);
        const ino_t inode = Inode(Path(name));
        const Ran ran = Shell(dir, UnprivilegedPrefix() + " \"$R\" depth good.png " + name);
        EXPECT_EQ(ran.Code, 1);
        EXPECT_NE(ran.Err.find("cannot write " + name + ": permission denied"), std::string::npos)
            << ran.Err;
        EXPECT_EQ(ReadFileBytes(Path(name)), OldBytes());
        EXPECT_EQ(Inode(Path(name)), inode);
        EXPECT_EQ(Entries(dir), before);
    }

    std::string dir = MakeTempDir();
    std::vector<uint8_t> reference;
};

// ---- Writing ----

// The companion writes into a pipe, a device or standard output as it comes, follows a link to
// its file, and replaces none of them; the program's writers never open what is not a file.
TEST_F(CarefulFileTest, PipesDevicesAndLinksInTheWayAreWrittenThroughNeverReplaced) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    Ran ran = Shell(dir,
                    "cat pipe >from-pipe.png & \"$R\" stereo good.sav pipe --seed 1; c=$?; "
                    "wait; exit $c");
    EXPECT_EQ(ran.Code, 0) << ran.Err;
    EXPECT_TRUE(fs::is_fifo(Path("pipe")));
    EXPECT_EQ(ReadFileBytes(Path("from-pipe.png")), reference);

    ran = Shell(dir, "\"$R\" stereo good.sav - --seed 1 >from-stdout.png");
    EXPECT_EQ(ran.Code, 0) << ran.Err;
    EXPECT_EQ(ReadFileBytes(Path("from-stdout.png")), reference);
    ran = Shell(dir, "\"$R\" stereo good.sav /dev/stdout --seed 1 | cat >from-dev-stdout.png");
    EXPECT_EQ(ran.Code, 0) << ran.Err;
    EXPECT_EQ(ReadFileBytes(Path("from-dev-stdout.png")), reference);

    // A link is written through to its file; a link to a missing file is refused, since the
    // file would be made wherever the link's maker chose.
    fs::create_symlink("real.png", Path("link.png"));
    ran = Shell(dir, "\"$R\" stereo good.sav link.png --seed 1");
    EXPECT_EQ(ran.Code, 1);
    EXPECT_NE(ran.Err.find("cannot write link.png: a link to a missing file"), std::string::npos)
        << ran.Err;
    EXPECT_FALSE(fs::exists(Path("real.png")));
    EXPECT_FALSE(WriteDrawingFile(Path("link.png"), SomeDrawing()));
    EXPECT_FALSE(fs::exists(Path("real.png")));
    WriteFileBytes(Path("real.png"), OldBytes());
    ran = Shell(dir, "\"$R\" stereo good.sav link.png --seed 1");
    EXPECT_EQ(ran.Code, 0) << ran.Err;
    EXPECT_TRUE(fs::is_symlink(Path("link.png")));
    EXPECT_EQ(ReadFileBytes(Path("real.png")), reference);

    if (geteuid() == 0) {  // a device node of our own: the null device's numbers
        ASSERT_EQ(mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ran = Shell(dir, "\"$R\" stereo good.sav null --seed 1");
        EXPECT_EQ(ran.Code, 0) << ran.Err;
        EXPECT_TRUE(fs::is_character_file(Path("null")));
    }

    // The program's own writers take ordinary files only; the pipe has no reader, so a writer
    // that opened it would wait for ever.
    const uint8_t pixels[4] = {1, 2, 3, 4};
    EXPECT_FALSE(WriteIndexedPng(Path("pipe"), pixels, 2, 2));
    EXPECT_FALSE(WriteDrawingFile(Path("pipe"), SomeDrawing()));
    EXPECT_TRUE(fs::is_fifo(Path("pipe")));
}

// A file the user could not open for writing is not written, though the folder would allow a
// rename over it: the user's read-only file, and (below) someone else's file in a shared folder.
TEST_F(CarefulFileTest, TheUsersReadOnlyFileIsNotWritten) {
    WriteFileBytes(Path("mine-read-only.sav"), OldBytes());
    if (geteuid() == 0) {
        ASSERT_EQ(chown(Path("mine-read-only.sav").c_str(), NobodyId, NobodyId), 0);
    }
    chmod(Path("mine-read-only.sav").c_str(), 0444);
    ExpectWriteRefused("mine-read-only.sav");
}

TEST_F(CarefulFileTest, SomeoneElsesFileInASharedFolderIsNotWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "someone else's file needs root to be set up";
    WriteFileBytes(Path("theirs.sav"), OldBytes());
    chmod(Path("theirs.sav").c_str(), 0644);  // root's own, readable by all
    ExpectWriteRefused("theirs.sav");
}

// A file the user may write but not read (mode 0222) is written by a new file taking its name,
// which keeps the mode. Where it would have to be written in place (a second hard link) it is
// refused: its old bytes could not be read, to be put back should the write fail.
TEST_F(CarefulFileTest, TheUsersWriteOnlyFileIsReplacedButNeverWrittenInPlace) {
    for (const char* name : {"wo.sav", "wo-linked.sav"}) {
        WriteFileBytes(Path(name), OldBytes());
        if (geteuid() == 0) {
            ASSERT_EQ(chown(Path(name).c_str(), NobodyId, NobodyId), 0);
        }
        chmod(Path(name).c_str(), 0222);
    }
    fs::create_hard_link(Path("wo-linked.sav"), Path("link.sav"));

    const Ran ran = Shell(dir, UnprivilegedPrefix() + " \"$R\" depth good.png wo.sav");
    EXPECT_EQ(ran.Code, 0) << ran.Err;
    struct stat st {};
    ASSERT_EQ(stat(Path("wo.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0222u);
    EXPECT_EQ(st.st_size, static_cast<off_t>(DrawingFileSize));

    const std::set<std::string> before = Entries(dir);
    const Ran refused = Shell(dir, UnprivilegedPrefix() + " \"$R\" depth good.png wo-linked.sav");
    EXPECT_EQ(refused.Code, 1);
    EXPECT_NE(refused.Err.find("cannot write wo-linked.sav: permission denied"), std::string::npos)
        << refused.Err;
    chmod(Path("wo-linked.sav").c_str(), 0644);
    EXPECT_EQ(ReadFileBytes(Path("link.sav")), OldBytes());
    EXPECT_EQ(Inode(Path("link.sav")), Inode(Path("wo-linked.sav")));
    EXPECT_EQ(Entries(dir), before);
}

// Where a new file could not stand in for the old one, the old one is written in place: a file
// with a second hard link, and a writable file in a folder the user cannot write.
TEST_F(CarefulFileTest, HardLinksAndReadOnlyFoldersAreKept) {
    WriteFileBytes(Path("a.sav"), std::vector<uint8_t>(100, 1));
    fs::create_hard_link(Path("a.sav"), Path("b.sav"));
    ASSERT_TRUE(WriteDrawingFile(Path("a.sav"), SomeDrawing()));
    EXPECT_EQ(ReadFileBytes(Path("b.sav")), SomeDrawing());
    EXPECT_EQ(Inode(Path("a.sav")), Inode(Path("b.sav")));
    EXPECT_EQ(fs::hard_link_count(Path("a.sav")), 2u);

    const std::string folder = Path("read-only");
    fs::create_directory(folder);
    WriteFileBytes(folder + "/d.sav", std::vector<uint8_t>(100, 2));
    if (geteuid() == 0) {
        ASSERT_EQ(chown((folder + "/d.sav").c_str(), NobodyId, NobodyId), 0);
    }
    chmod(folder.c_str(), 0555);
    const Ran ran = Shell(dir, UnprivilegedPrefix() + " \"$R\" depth good.png read-only/d.sav");
    EXPECT_EQ(ran.Code, 0) << ran.Err;
    EXPECT_EQ(ReadFileBytes(folder + "/d.sav").size(), DrawingFileSize);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"d.sav"});
    chmod(folder.c_str(), 0755);
}

// A file the user may write whose owner a new file could not have is written in place too.
TEST_F(CarefulFileTest, AGroupsFileOfAnotherOwnerKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "a group's file of another owner needs root to be set up";
    WriteFileBytes(Path("group.sav"), std::vector<uint8_t>(100, 3));
    ASSERT_EQ(chown(Path("group.sav").c_str(), 0, NobodyId), 0);
    chmod(Path("group.sav").c_str(), 0664);
    const ino_t inode = Inode(Path("group.sav"));
    const Ran ran = Shell(dir, UnprivilegedPrefix() + " \"$R\" depth good.png group.sav");
    EXPECT_EQ(ran.Code, 0) << ran.Err;
    struct stat st {};
    ASSERT_EQ(stat(Path("group.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_size, DrawingFileSize);
}

// A write in place that stops short (here at the process's file size limit, as on a full disk)
// puts the old bytes back: nothing is lost under either name.
TEST_F(CarefulFileTest, AWriteInPlaceThatFailsPutsTheOldBytesBack) {
    const std::vector<uint8_t> old(500, 0x5A);
    WriteFileBytes(Path("keep.sav"), old);
    fs::create_hard_link(Path("keep.sav"), Path("other.sav"));
    std::string reason;
    EXPECT_FALSE(UnderFileSizeLimit(1000, [&] {
        return WriteDrawingFile(Path("keep.sav"), SomeDrawing(), FileKinds::OrdinaryOnly, &reason);
    }));
    EXPECT_EQ(reason, "file too large");
    EXPECT_EQ(ReadFileBytes(Path("keep.sav")), old);
    EXPECT_EQ(ReadFileBytes(Path("other.sav")), old);
}

// Killed at any moment of its write, a writer leaves the old file or the whole new one. The only
// thing a kill may leave is a temporary file of our own kind, named by the killed writer's
// process (the new file takes that name for the instant before it is renamed over the target),
// and the next write in the folder removes it.
TEST_F(CarefulFileTest, KilledWritersLeaveAWholeFileAndNothingElse) {
    WriteDepthPng(Path("big.png"), 800, 500);
    const std::string command = RenderBin() + " stereo-map big.png out.png --seed 3 --scale 2";
    const auto startWriter = [&] {
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            execl(RenderBin().c_str(), "quorvantis-render", "stereo-map", "big.png", "out.png",
                  "--seed", "3", "--scale", "2", static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    };
    // How long a whole write takes: the quickest of a few, so that a busy moment while measuring
    // does not push every kill past the writer's end.
    auto whole = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = startWriter();
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        whole = std::min(whole, std::chrono::steady_clock::now() - start);
    }
    const std::vector<uint8_t> complete = ReadFileBytes(Path("out.png"));
    const std::set<std::string> expected = Entries(dir);
    std::set<std::string> killedPrefixes;
    std::mt19937 random(7);
    constexpr int rounds = 40;
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = startWriter();
        ASSERT_GE(child, 0);
        // Most of the run is the writing; the kill lands anywhere in its second half.
        const auto delay = whole / 2 + whole * static_cast<int>(random() % 60) / 100;
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ++killed;
        } else {
            // The writer was done within the delay: a whole write is quicker now than measured,
            // so the later kills come sooner.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
            whole = std::min(whole, std::chrono::duration_cast<decltype(whole)>(delay));
        }
        killedPrefixes.insert(".quorvantis-" + std::to_string(child) + "-");
        ASSERT_EQ(ReadFileBytes(Path("out.png")), complete) << "round " << round;
        for (const std::string& name : Entries(dir)) {
            if (expected.count(name) != 0) continue;
            const bool ours =
                std::any_of(killedPrefixes.begin(), killedPrefixes.end(),
                            [&](const std::string& p) { return name.rfind(p, 0) == 0; });
            ASSERT_TRUE(ours) << "round " << round << " left " << name;
        }
    }
    // The kills must land while writers run, or the rounds above show nothing.
    EXPECT_GE(killed, rounds / 4);
    // A write that runs to its end leaves the folder as it was.
    ASSERT_EQ(Shell(dir, command).Code, 0);
    EXPECT_EQ(Entries(dir), expected);
    EXPECT_EQ(ReadFileBytes(Path("out.png")), complete);
}

// The temporary file a new file passes through never lengthens its name: every legal name works.
TEST_F(CarefulFileTest, NamesOfAnyLegalLengthAreWritten) {
    const uint8_t pixels[4] = {1, 2, 3, 4};
    for (const size_t length : {200u, 246u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string png = Path(std::string(length - 4, 'p') + ".png");
        const std::string sav = Path(std::string(length - 4, 's') + ".sav");
        EXPECT_TRUE(WriteIndexedPng(png, pixels, 2, 2));
        EXPECT_TRUE(WriteIndexedPng(png, pixels, 2, 2));  // and replaced
        EXPECT_TRUE(WriteDrawingFile(sav, SomeDrawing()));
        EXPECT_TRUE(WriteDrawingFile(sav, SomeDrawing()));
        EXPECT_EQ(ReadPng(png).Width, 2);
        EXPECT_EQ(ReadFileBytes(sav), SomeDrawing());
    }
}

// New pictures and drawings get the mode the umask gives; a replaced file keeps its own.
TEST_F(CarefulFileTest, NewFilesHonourTheUmaskAndReplacedOnesKeepTheirMode) {
    const uint8_t pixels[4] = {1, 2, 3, 4};
    const mode_t saved = umask(077);
    EXPECT_TRUE(WriteIndexedPng(Path("private.png"), pixels, 2, 2));
    EXPECT_TRUE(WriteDrawingFile(Path("private.sav"), SomeDrawing()));
    umask(022);
    EXPECT_TRUE(WriteIndexedPng(Path("public.png"), pixels, 2, 2));
    EXPECT_TRUE(WriteIndexedPng(Path("private.png"), pixels, 2, 2));
    umask(saved);
    const auto mode = [&](const char* name) { return fs::status(Path(name)).permissions(); };
    EXPECT_EQ(mode("private.png"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode("private.sav"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode("public.png"), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);
}

// An output that is one of the inputs, by any name, is refused before anything is written.
TEST_F(CarefulFileTest, AnOutputThatIsTheInputIsRefused) {
    fs::create_symlink("good.sav", Path("link.sav"));
    fs::create_hard_link(Path("good.sav"), Path("hard.sav"));
    fs::create_symlink("good.png", Path("link.png"));
    const std::set<std::string> before = Entries(dir);
    for (const char* line :
         {"stereo good.sav good.sav --seed 1", "stereo good.sav link.sav",
          "stereo good.sav hard.sav", "depthmap good.sav ./good.sav", "depth good.png link.png",
          "stereo-map good.png good.png", "stereo - good.sav <good.sav"}) {
        SCOPED_TRACE(line);
        const Ran ran = Shell(dir, "\"$R\" " + std::string(line));
        EXPECT_EQ(ran.Code, 2);
        EXPECT_NE(ran.Err.find("is the input file"), std::string::npos) << ran.Err;
        EXPECT_EQ(ReadFileBytes(Path("good.sav")), SomeDrawing());
        EXPECT_EQ(Entries(dir), before);
    }
}

// ---- Reading ----

// A name that is swapped between a drawing and a pipe while it is read again and again is read
// or refused each time, never waited on: what is opened is what is checked.
TEST_F(CarefulFileTest, ANameSwappedForAPipeIsNeverWaitedOn) {
    ASSERT_EQ(mkfifo(Path("swap").c_str(), 0644), 0);
    std::atomic<bool> reading{true};
    std::thread swapper([&] {
        while (reading)
            renameat2(AT_FDCWD, Path("good.sav").c_str(), AT_FDCWD, Path("swap").c_str(),
                      RENAME_EXCHANGE);
    });
    std::atomic<int> reads{0}, refused{0};
    std::thread reader([&] {
        for (int i = 0; i < 3000; ++i, ++reads) {
            ImageBlock block;
            const DrawingReadResult result = ReadDrawingFile(Path("good.sav"), block);
            if (result != DrawingReadResult::Ok) ++refused;
            if (result == DrawingReadResult::Ok && block != SomeDrawing()) ++refused;
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (reads < 3000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reading = false;
    swapper.join();
    const bool hung = reads < 3000;
    if (hung) {  // a writer lets the stuck reader go, so the test can end and say so
        for (const char* name : {"good.sav", "swap"}) {
            const int fd = open(Path(name).c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        }
    }
    reader.join();
    EXPECT_FALSE(hung) << "a read waited on the pipe after " << reads << " reads";
    EXPECT_GT(refused, 0);  // the race was run: some reads met the pipe
    EXPECT_LT(refused, 3000);
}

// The companion reads a pipe once something is written to it (a writer started before or after
// it, process substitution, standard input) and gives up on a pipe that nobody writes.
TEST_F(CarefulFileTest, PipesAreReadWhenWrittenAndNeverHangTheCompanion) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    const struct {
        const char* Line;
        const char* Output;
    } cases[] = {
        {"cat good.png >pipe & \"$R\" depth pipe early.sav", "early.sav"},
        {"(sleep 0.5; cat good.png >pipe) & \"$R\" depth pipe late.sav", "late.sav"},
        {"\"$R\" depth <(cat good.png) substituted.sav", "substituted.sav"},
        {"\"$R\" depth - stdin.sav <good.png", "stdin.sav"},
    };
    ASSERT_EQ(Shell(dir, "\"$R\" depth good.png file.sav").Code, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const Ran ran = Shell(dir, std::string(c.Line) + "; c=$?; wait; exit $c");
        EXPECT_EQ(ran.Code, 0) << ran.Err;
        EXPECT_EQ(ReadFileBytes(Path(c.Output)), ReadFileBytes(Path("file.sav")));
    }
    Ran ran = Shell(dir, "cat good.sav | \"$R\" stereo - piped.png --seed 1");
    EXPECT_EQ(ran.Code, 0) << ran.Err;
    EXPECT_EQ(ReadFileBytes(Path("piped.png")), reference);

    // Nobody writes: the companion says so once its wait is over.
    ran = Shell(dir, "\"$R\" depth pipe never.sav");
    EXPECT_EQ(ran.Code, 1);
    EXPECT_NE(ran.Err.find("cannot open pipe: nothing was written to it"), std::string::npos)
        << ran.Err;
    EXPECT_FALSE(fs::exists(Path("never.sav")));

    // The program's readers refuse a pipe at once.
    int fd = -1;
    std::string reason;
    EXPECT_EQ(OpenInputFile(Path("pipe"), FileKinds::OrdinaryOnly, fd, reason),
              InputResult::NotOrdinary);
    EXPECT_EQ(OpenInputFile(Path("pipe"), FileKinds::StreamsToo, fd, reason, 100),
              InputResult::Unreadable);
    EXPECT_EQ(fd, -1);
}

}  // namespace
