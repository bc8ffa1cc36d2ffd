// Fuzz target: any text as a replay script, read by ReplayLoadScript as the replay tool reads its
// SCRIPT file. A bad line must be refused with its line number; a script that loads and holds no
// output command (those write files wherever the script names, or in the current folder) is then
// run for a few hundred reads, and the pointer must stay inside the driver's range with only the
// three buttons.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/driver.h"
#include "platform/replay/replay.h"

static constexpr int ReadsRun = 300;

static bool MayWriteFiles(const std::string& text) {
    for (const char* word : {"screen", "page", "dump", "tones", "pointer", "snapshot", "print"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

static void CheckDriver() {
    const MouseDriverState& d = MouseDriver;
    if (d.X < d.XMin || d.X > d.XMax || d.Y < d.YMin || d.Y > d.YMax)
        FuzzFault("a script put the pointer outside its range");
    if (d.Buttons < 0 || d.Buttons > 7) FuzzFault("a script pressed a button that does not exist");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReplayReset();
    try {
        ReplayLoadScript(text);
    } catch (const ScriptError& error) {
        size_t lines = 1;
        for (const char c : text)
            if (c == '\n') ++lines;
        if (error.Line < 1 || static_cast<size_t>(error.Line) > lines)
            FuzzFault("a bad script line was named by a line number it does not have");
        return 0;
    }
    if (MayWriteFiles(text)) return 0;
    DriverReset();
    try {
        for (int i = 0; i < ReadsRun; ++i) {
            PlatformPollMouse();
            CheckDriver();
            PlatformTakeCloseRequest();
        }
    } catch (const ScriptEnded&) {
        if (!ReplayScriptFinished()) FuzzFault("a script ended before its last command");
    }
    if (KeyBuffer.size() > 2 * ReadsRun) FuzzFault("a script queued more keys than it read");
    return 0;
}
