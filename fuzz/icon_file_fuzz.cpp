// Fuzz target: any bytes as the icon file "quorvant.dat", read by LoadIcons at start-up, and the
// ten tool buttons then drawn with the icons in both their pictures.
// Checks that a file of at least 20 blocks (3,960 bytes) loads byte for byte and a shorter one
// ends the program with graphics closed, exit code 1.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "gfx/graph.h"
#include "shell/shell.h"
#include "widgets/buttons.h"
#include "widgets/icons.h"

static constexpr size_t IconBlockBytes = 198;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteScratchFile(IconFile, data, size);
    StartStripedGraphics();
    EnterScratchDir();
    bool ended = false;
    try {
        LoadIcons();
    } catch (const ProgramEnded& end) {
        ended = true;
        if (end.ExitCode != 1) FuzzFault("a bad icon file ended the program with the wrong code");
    }
    LeaveScratchDir();

    const bool whole = size >= IconCount * IconBlockBytes;
    if (ended == whole) FuzzFault("an icon file was judged wrongly");
    if (ended) {
        if (GraphActive()) FuzzFault("a bad icon file left graphics mode on");
        return 0;
    }
    for (int i = 1; i <= IconCount; ++i) {
        const ImageBlock& icon = IconImage[i];
        if (icon.size() != IconBlockBytes ||
            std::memcmp(icon.data(), data + (i - 1) * IconBlockBytes, IconBlockBytes) != 0)
            FuzzFault("an icon was not read byte for byte");
    }
    InitButtonTable();
    for (int16_t k = 1; k <= 10; ++k) {
        DrawButton(k, Raised);
        DrawButton(k, Selected);
    }
    CloseGraph();
    return 0;
}
