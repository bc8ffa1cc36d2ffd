// Helpers shared by the tests.
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvantis-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ReplayRun RunReplay(const std::string& script, const ReplayOptions& options,
                    const std::string& dir) {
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
        std::ofstream out(run.Dir + "/script.txt");
        out << script;
    }
    const std::string command = "cd '" + run.Dir + "' && '" + QUORVANTIS_REPLAY_BIN + "' " +
                                options.Flags + " script.txt >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Stdout = ReadText(run.Dir + "/stdout.txt");
    run.Stderr = ReadText(run.Dir + "/stderr.txt");
    return run;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

PageDump ReadDump(const std::string& path) {
    PageDump dump{ReadFileBytes(path)};
    if (dump.Pixels.size() != 640u * 350u) throw std::runtime_error("bad dump size: " + path);
    return dump;
}
