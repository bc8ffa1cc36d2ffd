// Fuzz target: any bytes as the help file "quorvant.hlp", paged through by ShowHelp on the
// replay machine with exactly as many clicks as the file has pages.
// Checks that the viewer asks for one click a page (30 lines on the first, 29 on each later one,
// and the final prompt), comes back with page 0 active and visible and the pointer shown, and
// changes nothing on the work screen but the cleared status line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/help_viewer.h"
#include "fuzz_support.h"
#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "platform/adapter.h"
#include "platform/driver.h"
#include "platform/replay/replay.h"
#include "shell/shell.h"

static size_t ClicksFor(const uint8_t* data, size_t size) {
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i)
        if (data[i] == '\n') ++lines;
    if (size > 0 && data[size - 1] != '\n') ++lines;
    const size_t pageBreaks = lines >= 30 ? 1 + (lines - 30) / 29 : 0;
    return pageBreaks + 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteScratchFile(HelpFile, data, size);
    StartStripedGraphics();
    MouseDriverInfo info;
    ResetMouse(info);
    ShowMouse();
    std::string script;
    for (size_t i = ClicksFor(data, size); i > 0; --i) script += "click 300 200\n";
    ReplayLoadScript(script);
    const std::vector<uint8_t> before = PageCopy(0);

    EnterScratchDir();
    bool ranOut = false;
    try {
        ShowHelp();
    } catch (const ScriptEnded&) {
        ranOut = true;
    }
    LeaveScratchDir();

    if (ranOut) FuzzFault("the help viewer wanted more clicks than the file has pages");
    if (!ReplayScriptFinished()) FuzzFault("the help viewer left before the file's last page");
    if (GetActivePage() != 0 || GetVisualPage() != 0)
        FuzzFault("the help viewer did not come back to page 0");
    if (!DriverPointerShown() || MouseDriver.Page != 0)
        FuzzFault("the help viewer did not show the pointer again on page 0");
    if (!SameOutside(before, 0, 30, 312, 608, 328))
        FuzzFault("the help viewer changed the work screen");
    const uint8_t* after = PagePixels(0);
    for (int y = 312; y <= 328; ++y)
        for (int x = 30; x <= 608; ++x)
            if (after[y * ScreenWidth + x] != 1)
                FuzzFault("the help viewer left the status line unclear");
    CloseGraph();
    return 0;
}
