// The 20 tool icons: read once from the icon file at start-up and kept for the whole run.
#include "widgets/icons.h"

#include <fstream>

#include "files/find_file.h"
#include "platform/platform.h"
#include "shell/shell.h"

ImageBlock IconImage[IconCount + 1];

// Graphics mode is on but nothing is drawn yet: back to the console, say what is wrong, stop.
[[noreturn]] static void IconFileFailure(const char* const* lines, int count) {
    CloseGraph();
    PlatformConsoleLine(" ", ConsoleStream::Error);
    for (int i = 0; i < count; ++i) PlatformConsoleLine(lines[i], ConsoleStream::Error);
    PlatformConsoleLine(" ", ConsoleStream::Error);
    EndProgram(1);
}

void LoadIcons() {
    const uint16_t size = ImageSize(0, 0, 19, 15);

    if (!FindOrdinaryFile(IconFile)) {
        static const char* const missing[] = {
            "The file QUORVANT.DAT must be present in the current",
            "directory to run Quorvantis.  Check to make sure the",
            "program has been installed correctly.",
        };
        IconFileFailure(missing, 3);
    }

    std::ifstream in(IconFile, std::ios::binary);
    if (!in) {
        static const char* const unreadable[] = {
            "The file QUORVANT.DAT cannot be read.",
            "Make sure it may be read, or copy a fresh QUORVANT.DAT",
            "from the installation into the current directory.",
        };
        IconFileFailure(unreadable, 3);
    }
    for (int i = 1; i <= IconCount; ++i) {
        IconImage[i].assign(size, 0);
        in.read(reinterpret_cast<char*>(IconImage[i].data()), size);
        if (in.gcount() != static_cast<std::streamsize>(size)) {
            static const char* const damaged[] = {
                "The file QUORVANT.DAT is damaged or too short.",
                "Copy a fresh QUORVANT.DAT from the installation into",
                "the current directory to run Quorvantis.",
            };
            IconFileFailure(damaged, 3);
        }
    }
}
