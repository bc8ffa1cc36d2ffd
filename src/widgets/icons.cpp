// The 20 tool icons: read once from the icon file at start-up and kept for the whole run.
#include "widgets/icons.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "disk/data_file.h"
#include "platform/driver.h"
#include "state/program_end.h"

// LoadIcons reads the icon data into one byte buffer, then cuts it into equal blocks for entries 1
// to 20, leaving entry 0 empty. Each failed check passes its own message to IconFileFailure, which
// never returns, so the table is filled only after all checks pass.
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
    // Corners are inclusive, so this is the byte size of one 20 by 16 pixel image.
    const uint16_t size = ImageSize(0, 0, 19, 15);

    int fd = -1;
    std::string reason;
    const InputResult opened =
        OpenInputFile(ProgramDataFile(IconFile), FileKinds::OrdinaryOnly, fd, reason);
    if (opened == InputResult::Missing || opened == InputResult::NotOrdinary) {
        static const char* const missing[] = {
            "The file QUORVANT.DAT must be present in the current",
            "directory to run Quorvantis.  Check to make sure the",
            "program has been installed correctly.",
        };
        IconFileFailure(missing, 3);
    }

    std::vector<uint8_t> bytes;
    const size_t wanted = static_cast<size_t>(size) * IconCount;
    // Nothing is read unless the open succeeded; other open failures share the message for a
    // failed read.
    const bool read = opened == InputResult::Ok && ReadInputBytes(fd, wanted, bytes, reason);
    // Closed before the checks below, since a failure there ends the program.
    if (fd >= 0) close(fd);
    if (!read) {
        static const char* const unreadable[] = {
            "The file QUORVANT.DAT cannot be read.",
            "Make sure it may be read, or copy a fresh QUORVANT.DAT",
            "from the installation into the current directory.",
        };
        IconFileFailure(unreadable, 3);
    }
    // With fewer bytes, the copies below would run past the buffer's end.
    if (bytes.size() != wanted) {
        static const char* const damaged[] = {
            "The file QUORVANT.DAT is damaged or too short.",
            "Copy a fresh QUORVANT.DAT from the installation into",
            "the current directory to run Quorvantis.",
        };
        IconFileFailure(damaged, 3);
    }
    for (int i = 1; i <= IconCount; ++i) {
        // Blocks lie back to back: icon 1 starts at byte 0, icon 11 at 10 * size.
        const auto first = bytes.begin() + static_cast<long>(size) * (i - 1);
        IconImage[i].assign(first, first + size);
    }
}
