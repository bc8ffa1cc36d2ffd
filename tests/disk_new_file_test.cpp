// The careful writer's new files (the snapshot key's pictures): made whole or not at all, with
// what the umask gives, under a name that is free, and never over anything, not even a file that
// took the name while the new one was being written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> Bytes = {'n', 'e', 'w', 0, 1, 2, 3};
const std::vector<uint8_t> OtherBytes = {'o', 'l', 'd'};

// Begins a new file, writes Bytes and finishes it; the reason of the first failure.
bool WriteNew(const std::string& name, std::string& reason) {
    OutputFile out;
    if (!BeginNewOutputFile(name, out, reason)) return false;
    if (!WriteOutputBytes(out, Bytes.data(), Bytes.size(), reason)) return false;
    return FinishOutputFile(out, reason);
}

TEST(NewFile, IsMadeWholeWithWhatTheUmaskGivesAndNothingBeside) {
    TempDir dir;
    const std::string name = dir.Path + "/picture.png";
    const mode_t saved = umask(027);
    std::string reason;
    const bool written = WriteNew(name, reason);
    umask(saved);
    ASSERT_TRUE(written) << reason;
    EXPECT_EQ(ReadFileBytes(name), Bytes);
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir.Path), std::set<std::string>{"picture.png"});
}

// What may hold a name already.
enum class Holder { File, LinkToNowhere, LinkToFile, Folder, Pipe };

void MakeHolder(Holder holder, const std::string& name, const std::string& dir) {
    switch (holder) {
        case Holder::File:
            WriteFileBytes(name, OtherBytes);
            break;
        case Holder::LinkToNowhere:
            ASSERT_EQ(symlink((dir + "/nowhere").c_str(), name.c_str()), 0);
            break;
        case Holder::LinkToFile:
            WriteFileBytes(dir + "/target", OtherBytes);
            ASSERT_EQ(symlink((dir + "/target").c_str(), name.c_str()), 0);
            break;
        case Holder::Folder:
            ASSERT_TRUE(fs::create_directory(name));
            break;
        case Holder::Pipe:
            ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
            break;
    }
}

TEST(NewFile, ANameThatIsTakenIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* What;
        Holder Holds;
    };
    const Case cases[] = {
        {"a file", Holder::File},
        {"a link to nowhere", Holder::LinkToNowhere},
        {"a link to a file", Holder::LinkToFile},
        {"a folder", Holder::Folder},
        {"a pipe", Holder::Pipe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir dir;
        const std::string name = dir.Path + "/picture.png";
        MakeHolder(c.Holds, name, dir.Path);
        const std::set<std::string> before = Entries(dir.Path);
        const fs::file_status status = fs::symlink_status(name);
        std::string reason;
        EXPECT_FALSE(WriteNew(name, reason));
        EXPECT_EQ(reason, "file exists");
        EXPECT_EQ(Entries(dir.Path), before) << "nothing made, nothing left behind";
        EXPECT_EQ(fs::symlink_status(name).type(), status.type());
        if (fs::is_symlink(status)) {
            EXPECT_FALSE(fs::exists(dir.Path + "/nowhere")) << "the link is not followed";
            if (fs::exists(dir.Path + "/target")) {
                EXPECT_EQ(ReadFileBytes(dir.Path + "/target"), OtherBytes);
            }
        } else if (fs::is_regular_file(status)) {
            EXPECT_EQ(ReadFileBytes(name), OtherBytes);
        }
    }
}

// Two writers racing for one name: the one that finishes second fails and replaces nothing.
TEST(NewFile, ANameTakenWhileTheFileIsWrittenIsNotReplaced) {
    TempDir dir;
    const std::string name = dir.Path + "/picture.png";
    OutputFile out;
    std::string reason;
    ASSERT_TRUE(BeginNewOutputFile(name, out, reason)) << reason;
    ASSERT_TRUE(WriteOutputBytes(out, Bytes.data(), Bytes.size(), reason)) << reason;
    WriteFileBytes(name, OtherBytes);  // another writer takes the name meanwhile
    EXPECT_FALSE(FinishOutputFile(out, reason));
    EXPECT_EQ(reason, "file exists");
    EXPECT_EQ(ReadFileBytes(name), OtherBytes);
    EXPECT_EQ(Entries(dir.Path), std::set<std::string>{"picture.png"});
}

TEST(NewFile, AnAbandonedOrFailedWriteLeavesNothing) {
    TempDir dir;
    const std::string name = dir.Path + "/picture.png";
    std::string reason;
    {
        OutputFile out;
        ASSERT_TRUE(BeginNewOutputFile(name, out, reason)) << reason;
        ASSERT_TRUE(WriteOutputBytes(out, Bytes.data(), Bytes.size(), reason)) << reason;
    }  // not finished: abandoned as it goes
    EXPECT_TRUE(fs::is_empty(dir.Path));

    // A write that stops short, as on a full disk.
    EXPECT_FALSE(UnderFileSizeLimit(3, [&] { return WriteNew(name, reason); }));
    EXPECT_EQ(reason, "file too large");
    EXPECT_TRUE(fs::is_empty(dir.Path));

    EXPECT_FALSE(WriteNew(dir.Path + "/missing/picture.png", reason));
    EXPECT_EQ(reason, "no such file or directory");
    EXPECT_FALSE(WriteNew("", reason));
    EXPECT_TRUE(fs::is_empty(dir.Path));
}

}  // namespace

// An output that goes unfinished leaves its target as it was, whichever way it was being written
// (a new file, a replacement, in place beside a second link); moved, it is the new owner's to
// finish, and the one it was moved from holds nothing.
TEST(NewFile, AnOutputLeftUnfinishedLeavesItsTargetAsItWas) {
    enum class Before { Absent, Lone, Linked };
    for (const Before before : {Before::Absent, Before::Lone, Before::Linked}) {
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "before " << static_cast<int>(before) << (moved ? ", moved" : ""));
            TempDir dir;
            const std::string name = dir.Path + "/picture.png";
            if (before != Before::Absent) WriteFileBytes(name, OtherBytes);
            if (before == Before::Linked) fs::create_hard_link(name, dir.Path + "/link.png");
            const std::set<std::string> entries = Entries(dir.Path);
            std::string reason;
            {
                OutputFile out;
                ASSERT_TRUE(BeginOutputFile(name, FileKinds::OrdinaryOnly, out, reason)) << reason;
                ASSERT_TRUE(WriteOutputBytes(out, Bytes.data(), Bytes.size(), reason)) << reason;
                if (moved) {
                    OutputFile taker = std::move(out);
                    EXPECT_EQ(out.How, OutputFile::Way::None);
                    EXPECT_EQ(out.Fd, -1);
                }
            }
            EXPECT_EQ(Entries(dir.Path), entries);
            if (before != Before::Absent) {
                EXPECT_EQ(ReadFileBytes(name), OtherBytes);
            }
            if (before == Before::Linked) {
                EXPECT_EQ(ReadFileBytes(dir.Path + "/link.png"), OtherBytes);
            }

            // The same output finished, by its new owner when moved, takes the new bytes.
            OutputFile out;
            ASSERT_TRUE(BeginOutputFile(name, FileKinds::OrdinaryOnly, out, reason)) << reason;
            ASSERT_TRUE(WriteOutputBytes(out, Bytes.data(), Bytes.size(), reason)) << reason;
            OutputFile taker;
            if (moved) taker = std::move(out);
            EXPECT_TRUE(FinishOutputFile(moved ? taker : out, reason)) << reason;
            EXPECT_EQ(ReadFileBytes(name), Bytes);
        }
    }
}
