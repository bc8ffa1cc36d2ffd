// Start-up failures and the end of the program, through the replay tool: the console lines, on
// which stream, and the exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

TEST(StartUp, FailuresReportOnStandardErrorAndExitOne) {
    const std::string mouseLines =
        " \nSorry, you must have a mouse to use Quorvantis.  If\n"
        "you do have a mouse, make sure that it is connected\n"
        "properly and that the mouse driver program has been\nloaded.\n \n";
    const std::string missingLines =
        " \nThe file QUORVANT.DAT must be present in the current\n"
        "directory to run Quorvantis.  Check to make sure the\n"
        "program has been installed correctly.\n \n";
    const struct {
        const char* what;
        std::string flags;
        bool withIcons;
        std::string stderrText;
    } cases[] = {
        {"no graphics", "--no-graphics", true,
         "Sorry, you must have at least EGA level graphics\nto use Quorvantis.\n"},
        {"no graphics and no icon file", "--no-graphics", false,
         "Sorry, you must have at least EGA level graphics\nto use Quorvantis.\n"},
        {"no mouse", "--no-mouse", true, mouseLines},
        {"no icon file", "", false, missingLines},
    };
    for (const auto& c : cases) {
        ReplayOptions options;
        options.Flags = c.flags;
        options.WithIcons = c.withIcons;
        const ReplayRun run = RunReplay("dump 0 never.dump\n", options);
        EXPECT_EQ(run.ExitCode, 1) << c.what;
        EXPECT_EQ(run.Stderr, c.stderrText) << c.what;
        EXPECT_EQ(run.Stdout, "") << c.what;
    }
}

TEST(StartUp, ShortOrOddIconFiles) {
    const std::vector<uint8_t> good =
        ReadFileBytes(std::string(QUORVANTIS_DATA_DIR) + "/quorvant.dat");
    ASSERT_EQ(good.size(), 3960u);
    ReplayOptions options;
    options.WithIcons = false;

    // One byte short: its own message naming the file, exit 1.
    std::string dir = MakeTempDir();
    WriteFileBytes(dir + "/quorvant.dat", std::vector<uint8_t>(good.begin(), good.end() - 1));
    ReplayRun run = RunReplay("dump 0 never.dump\n", options, dir);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("The file QUORVANT.DAT is damaged or too short."), std::string::npos)
        << run.Stderr;
    EXPECT_EQ(run.Stdout, "");

    // A longer file loads; the bytes after the twentieth block are ignored.
    dir = MakeTempDir();
    std::vector<uint8_t> longer = good;
    longer.resize(5000, 0xFF);
    WriteFileBytes(dir + "/quorvant.dat", longer);
    run = RunReplay("wait 1\n", options, dir);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Stderr, "replay: script ended\n");

    // A directory of that name is not the icon file.
    dir = MakeTempDir();
    std::filesystem::create_directory(dir + "/quorvant.dat");
    run = RunReplay("wait 1\n", options, dir);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("must be present"), std::string::npos) << run.Stderr;
}

const char* const ExitNotice =
    " \n   \n\n\n\n\n\n \nVellacourt\n17 Nowhere Lane\nImaginary Falls, ZZ 00000\n \n"
    "Internet email: quorvantis@example.org\n \n";

TEST(Shutdown, QuitAnsweredYesWritesTheExitNotice) {
    const ReplayRun run = RunReplay("click 580 287\nclick 280 160\n");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Stdout, ExitNotice);
    EXPECT_EQ(run.Stderr, "");
}

TEST(Shutdown, WindowCloseAsksFirst) {
    // The first close is answered No and the program goes on; the second Yes.
    const ReplayRun run = RunReplay(
        "close\nwait 1\ndump 0 asked.dump\nclick 340 160\nwait 1\ndump 0 after.dump\n"
        "close\nclick 280 160\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, ExitNotice);
    const PageDump asked = ReadDump(run.Path("asked.dump"));
    EXPECT_EQ(asked.At(300, 110), 12);  // the light red box of "Are you sure?"
    EXPECT_EQ(asked.At(259, 154), 15);  // its Yes button, raised
    const PageDump after = ReadDump(run.Path("after.dump"));
    EXPECT_EQ(after.At(300, 110), 0);  // the canvas again
}

}  // namespace
