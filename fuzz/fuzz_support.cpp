// Scratch folder, striped pages and fault report for the fuzz targets.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "gfx/graph.h"
#include "gfx/graph_state.h"
#include "platform/replay/replay.h"
#include "shell/shell.h"

static std::string Scratch;
// Stays -1 until the first EnterScratchDir and is then kept open for the rest of the run, so
// LeaveScratchDir relies on an earlier EnterScratchDir.
static int HomeFd = -1;

// Runs as an exit handler, where a thrown exception would terminate the process, so the error_code
// form is used and a failed removal is ignored.
static void RemoveScratch() {
    std::error_code error;
    if (!Scratch.empty()) std::filesystem::remove_all(Scratch, error);
}

const std::string& ScratchDir() {
    if (Scratch.empty()) {
        const std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvantis-fuzz-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable copy ending
        // in a null byte.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) FuzzFault("cannot make a scratch folder");
        Scratch = name.data();
        std::atexit(RemoveScratch);
    }
    return Scratch;
}

std::string ScratchPath(const std::string& name) {
    return ScratchDir() + "/" + name;
}

void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(ScratchPath(name).c_str(), "wb");
    if (file == nullptr) FuzzFault("cannot create a scratch file");
    // An empty input skips fwrite, so data may then be null, and still leaves an empty file in
    // place of the previous input's.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the test so that the file is closed even after a failed write; it also
    // reports errors that show up only when the buffer is flushed.
    if (std::fclose(file) != 0 || !written) FuzzFault("cannot write a scratch file");
}

void EnterScratchDir() {
    // Opened before the first chdir, while "." is still the folder the fuzzer was started in;
    // later calls must not reopen it.
    if (HomeFd < 0) HomeFd = open(".", O_RDONLY | O_DIRECTORY);
    if (HomeFd < 0 || chdir(ScratchDir().c_str()) != 0)
        FuzzFault("cannot enter the scratch folder");
}

void LeaveScratchDir() {
    if (fchdir(HomeFd) != 0) FuzzFault("cannot leave the scratch folder");
}

static bool Striped = false;
static GraphSettings StripedSettings;
static int16_t StripedVisualPage = 0;
static std::vector<uint8_t> StripedPages[PageCount];

void StartStripedGraphics() {
    ReplayReset();
    if (!Striped) {
        StartGraphics();
        for (int16_t page = 0; page < PageCount; ++page) {
            SetActivePage(page);
            for (int16_t stripe = 0; stripe < 16; ++stripe) {
                // The shift of 5 gives a column different colours on the two pages: stripe 12 is
                // colour 12 on page 0 and (12 + 5) & 15 = 1 on page 1.
                SetFillStyle(SolidFill, static_cast<int16_t>((stripe + 5 * page) & 15));
                Bar(static_cast<int16_t>(40 * stripe), 0, static_cast<int16_t>(40 * stripe + 39),
                    ScreenHeight - 1);
            }
            StripedPages[page] = PageCopy(page);
        }
        SetActivePage(0);
        SetFillStyle(SolidFill, 15);
        // Taken only after page 0 is active and the fill is solid 15, because every later call
        // brings back exactly this state.
        StripedSettings = Graph;
        StripedVisualPage = GetVisualPage();
        Striped = true;
        return;
    }
    Graph = StripedSettings;
    for (int16_t page = 0; page < PageCount; ++page) {
        // ActivePixels and MarkActiveChanged work on the active page, so each page is made active
        // in turn and the saved choice is put back after the loop.
        Graph.ActivePage = page;
        std::memcpy(ActivePixels(), StripedPages[page].data(), StripedPages[page].size());
        MarkActiveChanged();
    }
    Graph.ActivePage = StripedSettings.ActivePage;
    SetVisualPage(StripedVisualPage);
}

std::vector<uint8_t> PageCopy(int16_t page) {
    const uint8_t* pixels = PagePixels(page);
    return {pixels, pixels + static_cast<size_t>(ScreenWidth) * ScreenHeight};
}

bool SameOutside(const std::vector<uint8_t>& before, int16_t page, long x1, long y1, long x2,
                 long y2) {
    const uint8_t* after = PagePixels(page);
    const bool empty = x1 > x2 || y1 > y2;
    for (long y = 0; y < ScreenHeight; ++y) {
        const uint8_t* now = after + y * ScreenWidth;
        const uint8_t* then = before.data() + y * ScreenWidth;
        if (empty || y < y1 || y > y2) {
            if (std::memcmp(now, then, ScreenWidth) != 0) return false;
            continue;
        }
        // Columns 0..left-1 and right..ScreenWidth-1 must match. For x1 = 208, x2 = 608 that is
        // 0..207 and 609 onward; clamping keeps both lengths valid when the rectangle hangs over
        // an edge.
        const long left = std::clamp(x1, 0L, static_cast<long>(ScreenWidth));
        const long right = std::clamp(x2 + 1, 0L, static_cast<long>(ScreenWidth));
        if (std::memcmp(now, then, static_cast<size_t>(left)) != 0) return false;
        if (std::memcmp(now + right, then + right, static_cast<size_t>(ScreenWidth - right)) != 0)
            return false;
    }
    return true;
}

// abort runs no exit handlers, so the scratch folder and the file that caused the fault stay on
// disk.
void FuzzFault(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
