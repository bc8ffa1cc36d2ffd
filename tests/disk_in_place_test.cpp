// Files written in place (a second hard link, a folder that takes no new file) and everything that
// can stop their writers: kills at random moments, Ctrl-C and TERM, the file size limit, a second
// writer at the same time. Afterwards the file holds its old bytes or the whole new ones, never a
// mix; a copy a killed writer left is put back by the next read. Also what a replaced file keeps:
// its extended attributes and access list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A drawing file's bytes, different for each n.
ImageBlock Drawing(int n) {
    ImageBlock block(DrawingFileSize, 0);
    block[0] = 400 & 0xFF;
    block[1] = 400 >> 8;
    block[2] = 240;
    for (size_t i = 4; i + 2 < block.size(); ++i)
        block[i] = static_cast<uint8_t>((i * (37 + n)) % 253);
    return block;
}

// Starts a command line with sh in dir; the shell becomes the command (exec), so a signal sent to
// the returned process reaches the writer itself.
pid_t Start(const std::string& dir, const std::string& line) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl("/bin/sh", "sh", "-c", ("exec " + line + " 2>/dev/null").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// The next read of the file, as any run of ours opens it, with what it reported: in this process,
// or with a command prefix (a user's) by the companion reading it.
std::string ReadThroughCarefulReader(const std::string& path, const std::string& prefix = "") {
    if (!prefix.empty()) {
        const std::string err = path + ".err";
        RunBash(prefix + " '" + RenderBin() + "' depth '" + path + "' /dev/null 2>'" + err + "'");
        const std::string said = ReadText(err);
        std::remove(err.c_str());
        return said;
    }
    testing::internal::CaptureStderr();
    int fd = -1;
    std::string reason;
    if (OpenInputFile(path, FileKinds::OrdinaryOnly, fd, reason) == InputResult::Ok) close(fd);
    return testing::internal::GetCapturedStderr();
}

class InPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        chmod(dir.c_str(), 01777);  // nobody may work here, as in /tmp
        fs::create_directory(Path("state"));
        chmod(Path("state").c_str(), 01777);
        setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        WriteDepthPng(Path("depth.png"), 300, 200);
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // The companion's stereogram of depth.png into out, as a command line.
    std::string Render(const std::string& out, int seed) const {
        std::string line = "'";  // built in steps: GCC 12 misreads '"'" + string' (-Wrestrict)
        line += RenderBin();
        line += "' sirds depth.png " + out + " --width 900 --colors 256 --threads 1 --seed ";
        return line + std::to_string(seed);
    }
    // The picture a whole render of seed writes.
    std::vector<uint8_t> Whole(int seed) {
        const std::string name = "whole-" + std::to_string(seed) + ".png";
        EXPECT_EQ(RunBash("cd '" + dir + "' && " + Render(name, seed)), 0);
        return ReadFileBytes(Path(name));
    }
    // Copies of old bytes anywhere they may be kept.
    std::vector<std::string> Copies() const {
        std::vector<std::string> found;
        for (const std::string& folder : {dir, Path("state/quorvantis"), Path("locked")}) {
            if (!fs::is_directory(folder)) continue;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename();
                if (name.find("copy-") != std::string::npos) found.push_back(entry.path());
            }
        }
        return found;
    }

    std::string dir = MakeTempDir();
};

// Kills at random moments of renders written in place, over a second hard link (the copy kept
// beside the file) and in a folder the writer may not add to (the copy kept in the state folder),
// and of renders that replace their file:
// after a kill -9 the next read puts the old bytes back if the file is not whole; Ctrl-C and TERM
// are acted on once the file is whole again. Never a mix, never a copy left behind.
TEST_F(InPlaceTest, StoppedWritersLeaveTheOldFileOrTheWholeNewOne) {
    const std::vector<uint8_t> old = Whole(1), fresh = Whole(2);
    fs::create_directory(Path("locked"));
    struct Case {
        const char* Where;
        std::string Target, Prefix;
        bool InPlace;
    };
    const std::vector<Case> cases = {
        {"hard link", "linked.png", "", true},
        {"read-only folder", "locked/file.png", UnprivilegedPrefix(), true},
        {"replaced", "plain.png", "", false},
    };
    // The quickest of a few whole writes: the kills land within it.
    auto whole = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Wait(Start(dir, Render("timing.png", 2))), 0);
        whole = std::min(whole, std::chrono::steady_clock::now() - start);
    }
    std::mt19937 random(11);
    for (const Case& c : cases) {
        for (const int signal : {SIGKILL, SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(c.Where) + ", signal " + std::to_string(signal));
            int oldWhole = 0, newWhole = 0, restored = 0, stopped = 0;
            constexpr int rounds = 25;
            for (int round = 0; round < rounds; ++round) {
                chmod(Path("locked").c_str(), 0777);
                WriteFileBytes(Path(c.Target), old);
                if (!c.InPlace) {
                    // one link, the user's own file in a folder that takes a new one
                } else if (c.Prefix.empty()) {
                    fs::remove(Path("other.png"));
                    fs::create_hard_link(Path(c.Target), Path("other.png"));
                } else {
                    chmod(Path(c.Target).c_str(), 0666);
                    chmod(Path("locked").c_str(), 0555);
                }
                const pid_t child = Start(dir, c.Prefix + " " + Render(c.Target, 2));
                std::this_thread::sleep_for(whole * static_cast<int>(5 + random() % 95) / 100);
                kill(child, signal);
                const int status = Wait(child);
                if (WIFSIGNALED(status)) {
                    ++stopped;
                    EXPECT_EQ(WTERMSIG(status), signal) << "round " << round;
                } else {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
                }
                std::vector<uint8_t> now = ReadFileBytes(Path(c.Target));
                if (signal == SIGKILL && now != old && now != fresh) {
                    // The writer's user reads it next: a copy is put back by its own maker.
                    const std::string report = ReadThroughCarefulReader(Path(c.Target), c.Prefix);
                    EXPECT_NE(report.find("its old bytes were put back"), std::string::npos)
                        << report;
                    now = ReadFileBytes(Path(c.Target));
                    ++restored;
                } else if (signal == SIGKILL) {
                    ReadThroughCarefulReader(Path(c.Target), c.Prefix);  // a copy left is removed
                }
                ASSERT_TRUE(now == old || now == fresh) << "round " << round << ": a mix";
                (now == old ? oldWhole : newWhole)++;
                ASSERT_EQ(Copies(), std::vector<std::string>{}) << "round " << round;
            }
            chmod(Path("locked").c_str(), 0777);
            std::printf("%s, signal %d: %d rounds, %d stopped: %d old whole, %d new whole, "
                        "%d of them restored from the copy\n",
                        c.Where, signal, rounds, stopped, oldWhole, newWhole, restored);
            // The signals must land while the writers run, or the rounds show nothing.
            EXPECT_GE(stopped, rounds / 4);
        }
    }
}

// A write past the process's file size limit is a failed write ("file too large"): the old file is
// kept whole, in place and replacing, by the companion's PNG and GIF writers and the program's
// Save, which must not be ended by the system for it.
TEST_F(InPlaceTest, WritesPastTheFileSizeLimitFailAndKeepTheOldFile) {
    const std::vector<uint8_t> old(60 * 1024, 0x5A);
    struct Case {
        const char* Output;
        bool Linked;
        std::string Command;  // "" for the program's Save
    };
    const std::vector<Case> cases = {
        {"out.png", true, Render("out.png", 3)},
        {"out.png", false, Render("out.png", 3)},
        {"out.gif", true, Render("out.gif", 3)},
        {"out.gif", false, Render("out.gif", 3)},
        {"out.sav", true, ""},
        {"out.sav", false, ""},
    };
    for (const Case& c : cases) {
        for (const int kib : {1, 4, 16, 20, 40}) {
            SCOPED_TRACE(std::string(c.Output) + (c.Linked ? " in place" : " replaced") +
                         " under " + std::to_string(kib) + " KiB");
            WriteFileBytes(Path(c.Output), old);
            fs::remove(Path("other"));
            if (c.Linked) fs::create_hard_link(Path(c.Output), Path("other"));
            int status = 0;
            std::string err;
            if (!c.Command.empty()) {
                const std::string errFile = Path("err.txt");
                status = RunBash("cd '" + dir + "' && ulimit -f " + std::to_string(kib) + " && " +
                                 c.Command + " 2>'" + errFile + "'");
                err = ReadText(errFile);
                EXPECT_EQ(status, 1) << err;
                EXPECT_NE(err.find("file too large"), std::string::npos) << err;
            } else {
                // Save in a process of its own, so that being ended by the system shows.
                const pid_t child = fork();
                if (child == 0) {
                    rlimit limit{static_cast<rlim_t>(kib) * 1024, static_cast<rlim_t>(kib) * 1024};
                    setrlimit(RLIMIT_FSIZE, &limit);
                    std::string reason;
                    const bool saved = WriteDrawingFile(Path(c.Output), Drawing(1),
                                                        FileKinds::OrdinaryOnly, &reason);
                    _exit(!saved && reason.find("file too large") != std::string::npos ? 0 : 1);
                }
                const int ended = Wait(child);
                EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << "status " << ended;
            }
            EXPECT_EQ(ReadFileBytes(Path(c.Output)), old);
            EXPECT_EQ(Copies(), std::vector<std::string>{});
        }
    }
}

// Two writers of one file in place at the same time: the second waits for the first, and the file
// ends as the one or the other picture, whole.
TEST_F(InPlaceTest, TwoWritersInPlaceNeverMix) {
    const std::vector<uint8_t> first = Whole(4), second = Whole(5);
    int firstLast = 0, secondLast = 0;
    constexpr int rounds = 25;
    for (int round = 0; round < rounds; ++round) {
        WriteFileBytes(Path("shared.png"), std::vector<uint8_t>(100, 7));
        fs::remove(Path("other.png"));
        fs::create_hard_link(Path("shared.png"), Path("other.png"));
        const pid_t a = Start(dir, Render("shared.png", 4));
        const pid_t b = Start(dir, Render("other.png", 5));
        const int statusA = Wait(a), statusB = Wait(b);
        EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << "round " << round;
        EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << "round " << round;
        const std::vector<uint8_t> now = ReadFileBytes(Path("shared.png"));
        ASSERT_TRUE(now == first || now == second) << "round " << round << ": a mix";
        (now == first ? firstLast : secondLast)++;
    }
    std::printf("two writers: %d rounds, %d ended as the first's picture, %d as the second's\n",
                rounds, firstLast, secondLast);
    EXPECT_EQ(Copies(), std::vector<std::string>{});
}

// The killed program's Save over a file in place: the next read or write finds it whole, its old
// bytes put back where the kill left it half-written.
TEST_F(InPlaceTest, AKilledSaveInPlaceIsPutBackByTheNextReadOrWrite) {
    const ImageBlock old = Drawing(1), fresh = Drawing(2);
    int restored = 0;
    constexpr int rounds = 40;
    std::mt19937 random(5);
    for (int round = 0; round < rounds; ++round) {
        WriteFileBytes(Path("a.sav"), old);
        fs::remove(Path("b.sav"));
        fs::create_hard_link(Path("a.sav"), Path("b.sav"));
        const pid_t child = fork();
        if (child == 0) {
            // Saves in a loop, a few bytes at a time and slowly, so that kills land mid-write.
            for (;;) {
                OutputFile out;
                std::string reason;
                if (!BeginOutputFile(Path("a.sav"), FileKinds::OrdinaryOnly, out, reason)) _exit(1);
                for (size_t at = 0; at < fresh.size(); at += 512) {
                    const size_t size = std::min<size_t>(512, fresh.size() - at);
                    if (!WriteOutputBytes(out, fresh.data() + at, size, reason)) _exit(1);
                    usleep(100);
                }
                if (!FinishOutputFile(out, reason)) _exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        kill(child, SIGKILL);
        Wait(child);
        if (ReadFileBytes(Path("a.sav")) != old && ReadFileBytes(Path("a.sav")) != fresh) ++restored;
        if (round % 2 == 1) {
            // The next write finds the copy too, puts the old bytes back first, then writes.
            testing::internal::CaptureStderr();
            EXPECT_TRUE(WriteDrawingFile(Path("a.sav"), fresh));
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(ReadFileBytes(Path("b.sav")), fresh);
            ASSERT_EQ(Copies(), std::vector<std::string>{}) << "round " << round;
            continue;
        }
        ImageBlock read;
        std::string reason;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadDrawingFile(Path("a.sav"), read, FileKinds::OrdinaryOnly, &reason),
                  DrawingReadResult::Ok);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(read == old || read == fresh) << "round " << round;
        EXPECT_EQ(ReadFileBytes(Path("b.sav")), read);
        ASSERT_EQ(Copies(), std::vector<std::string>{}) << "round " << round;
    }
    std::printf("killed saves in place: %d rounds, %d restored from the copy\n", rounds, restored);
}

// A replaced file keeps its extended attributes and its access list (the group's entry apart
// from the mask), as a file written in place would.
TEST_F(InPlaceTest, SaveKeepsAccessListsAndAttributes) {
    const std::string file = Path("shared.sav");
    WriteFileBytes(file, Drawing(1));
    if (setxattr(file.c_str(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    // user::rw- user:nobody:rw- group::r-- mask::rw- other::r--, in the system's own form.
    struct Entry {
        uint16_t Tag, Perm;
        uint32_t Id;
    };
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF},
                             {0x02, 6, NobodyId},
                             {0x04, 4, 0xFFFFFFFF},
                             {0x10, 6, 0xFFFFFFFF},
                             {0x20, 4, 0xFFFFFFFF}};
    std::vector<uint8_t> acl(4 + sizeof entries);
    const uint32_t version = 2;
    std::memcpy(acl.data(), &version, 4);
    std::memcpy(acl.data() + 4, entries, sizeof entries);
    if (setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no access lists";
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    ASSERT_TRUE(WriteDrawingFile(file, Drawing(2)));
    EXPECT_EQ(ReadFileBytes(file), Drawing(2));
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    char note[16] = {};
    EXPECT_EQ(getxattr(file.c_str(), "user.note", note, sizeof note), 4);
    EXPECT_STREQ(note, "kept");
    std::vector<uint8_t> kept(acl.size() + 64);
    const ssize_t size = getxattr(file.c_str(), "system.posix_acl_access", kept.data(), kept.size());
    ASSERT_GT(size, 0);
    kept.resize(static_cast<size_t>(size));
    EXPECT_EQ(kept, acl);
}

}  // namespace

namespace {

// A copy of its old bytes is put back into a file only when this user or the file's owner made
// it: a file of a copy's name that someone else left in a shared folder is passed over.
TEST_F(InPlaceTest, OnlyACopyByTheUserOrTheFilesOwnerIsPutBack) {
    if (geteuid() != 0) GTEST_SKIP() << "a copy of another user's needs root to be set up";
    const std::vector<uint8_t> planted(300, 0x66), now(400, 0x11);
    for (const bool others : {true, false}) {
        SCOPED_TRACE(others ? "the copy is someone else's" : "the copy is the user's own");
        WriteFileBytes(Path("victim.sav"), now);
        int fd = open(Path("victim.sav").c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        InPlaceCopy copy;
        std::string reason;
        ASSERT_TRUE(KeepInPlaceCopy(Path("victim.sav"), fd, planted, copy, reason)) << reason;
        close(copy.Fd);
        close(fd);
        if (others) {
            ASSERT_EQ(chown(copy.Path.c_str(), NobodyId, NobodyId), 0);
        }
        ReadThroughCarefulReader(Path("victim.sav"));
        EXPECT_EQ(ReadFileBytes(Path("victim.sav")), others ? now : planted);
        EXPECT_EQ(fs::exists(copy.Path), others);
        fs::remove(copy.Path);
    }
}

}  // namespace
