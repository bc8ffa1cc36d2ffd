// Helpers shared by the tests: running the replay tool on a script in a fresh directory, and
// reading its page dumps and files back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReplayOptions {
    std::string Flags;        // extra command-line flags, e.g. "--seed 7 --no-mouse"
    bool WithIcons = true;    // copy quorvant.dat into the directory
    bool WithHelp = true;     // copy quorvant.hlp into the directory
};

struct ReplayRun {
    int ExitCode = -1;
    std::string Stdout;
    std::string Stderr;
    std::string Dir;  // the directory the program ran in; outputs of the script land here
    std::string Path(const std::string& name) const { return Dir + "/" + name; }
};

// A fresh empty directory under the system's temporary folder.
std::string MakeTempDir();

// Runs quorvantis-replay on the script text in a fresh directory (or in dir when given).
ReplayRun RunReplay(const std::string& script, const ReplayOptions& options = {},
                    const std::string& dir = "");

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A page dump of the replay tool: 640 x 350 colour indices, rows top first.
struct PageDump {
    std::vector<uint8_t> Pixels;
    int At(int x, int y) const { return Pixels.at(static_cast<size_t>(y) * 640 + x); }
};
PageDump ReadDump(const std::string& path);
