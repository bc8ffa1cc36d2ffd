// The Save and Load commands: the canvas as one image block of 49,170 bytes in a file named in
// the file dialog. Save never destroys the file it replaces; Load puts only a whole, genuine
// drawing on the canvas.
#include "files/drawing_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/find_file.h"
#include "gfx/graph.h"
#include "mouse/mouse.h"
#include "shell/shell.h"
#include "tools/tools.h"
#include "widgets/dialogs.h"
#include "widgets/frames.h"

// The canvas rectangle, stored whole.
static constexpr int16_t CanvasLeft = Canvas.X1;
static constexpr int16_t CanvasRight = Canvas.X2;
static constexpr int16_t CanvasTop = Canvas.Y1;
static constexpr int16_t CanvasBottom = Canvas.Y2;

// The header words of a canvas block: width - 1 and height - 1.
static constexpr uint16_t DrawingWidthWord = 400;
static constexpr uint16_t DrawingHeightWord = 240;

static uint16_t WordAt(const ImageBlock& block, size_t offset) {
    return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

// The name's directory, where the new file is written before it takes the name.
static std::string DirectoryOf(const std::string& name) {
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The mode a new file gets: that of the file it replaces, else what creating it would give.
static mode_t NewFileMode(const std::string& name) {
    struct stat existing {};
    if (stat(name.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The file that Save replaces: a name that is a link is followed, so the link stays a link.
static std::string SaveTarget(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_symlink(name, error)) return name;
    const std::filesystem::path target = std::filesystem::weakly_canonical(name, error);
    return error ? name : target.string();
}

bool WriteDrawingFile(const std::string& fileName, const ImageBlock& block) {
    if (fileName.empty()) return false;
    const std::string name = SaveTarget(fileName);
    // Only an ordinary file is ever replaced: a device, pipe or directory of that name stays.
    struct stat existing {};
    if (lstat(name.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;
    std::string temporary = DirectoryOf(name) + "/.quorvant-XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    temporary = pattern.data();

    bool ok = fchmod(fd, NewFileMode(name)) == 0;
    ok = ok && WriteAll(fd, block.data(), block.size());
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temporary.c_str(), name.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // Make the new name itself lasting; a failure here leaves a complete file in place.
    const int dirFd = open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

DrawingReadResult ReadDrawingFile(const std::string& name, ImageBlock& block) {
    if (!FindOrdinaryFile(name)) return DrawingReadResult::Missing;
    FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return DrawingReadResult::Unreadable;
    // Only the first DrawingFileSize bytes count; a longer file's rest is never read.
    ImageBlock bytes(DrawingFileSize, 0);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    const bool closed = std::fclose(file) == 0;
    if (failed || !closed) return DrawingReadResult::Unreadable;
    if (got < bytes.size() || WordAt(bytes, 0) != DrawingWidthWord ||
        WordAt(bytes, 2) != DrawingHeightWord) {
        return DrawingReadResult::NotADrawing;
    }
    block = std::move(bytes);
    return DrawingReadResult::Ok;
}

// A message on the status line, then a click to acknowledge it; the pointer is shown again first.
static void ReportAndWait(const std::string& message) {
    HideMouse();
    ShowStatus(message);
    ShowMouse();
    WaitClick();
}

// The one screen-save buffer, claimed for the canvas block for the length of one command.
static void ClaimCanvasBuffer() {
    SaveUnderSize = ImageSize(CanvasLeft, CanvasTop, CanvasRight, CanvasBottom);
    SaveUnder.assign(SaveUnderSize, 0);
}

static void ReleaseCanvasBuffer() {
    SaveUnder.clear();
    SaveUnder.shrink_to_fit();
}

// Asks for the file name; true when the user chose Do It. The dialog is closed before the canvas
// is touched, since it overlaps it.
static bool AskFileName(const std::string& title) {
    OpenFileDialog(2, title);
    const char answer = RunFileDialog();
    CloseFileDialog();
    return answer == 'D';
}

void SaveDrawing() {
    if (!AskFileName("Save screen to disk file")) return;
    if (DrawingFileName.empty()) {
        ReportAndWait("No file name given");
        return;
    }
    HideMouse();
    ClaimCanvasBuffer();
    GetImage(CanvasLeft, CanvasTop, CanvasRight, CanvasBottom, SaveUnder);
    const bool saved = WriteDrawingFile(DrawingFileName, SaveUnder);
    ReleaseCanvasBuffer();
    ShowMouse();
    if (!saved) ReportAndWait("Could not save file: " + DrawingFileName);
}

void LoadDrawing() {
    if (!AskFileName("Load screen from disk file")) return;
    if (DrawingFileName.empty()) {
        ReportAndWait("No file name given");
        return;
    }
    if (!FindOrdinaryFile(DrawingFileName)) {
        ReportAndWait("Could not find file: " + DrawingFileName);
        return;
    }
    HideMouse();
    ClaimCanvasBuffer();
    const DrawingReadResult result = ReadDrawingFile(DrawingFileName, SaveUnder);
    // The block goes on the canvas only once it has been read whole and checked.
    if (result == DrawingReadResult::Ok) PutImage(CanvasLeft, CanvasTop, SaveUnder, CopyPut);
    ReleaseCanvasBuffer();
    ShowMouse();
    switch (result) {
        case DrawingReadResult::Ok:
            break;
        case DrawingReadResult::Missing:
            ReportAndWait("Could not find file: " + DrawingFileName);
            break;
        case DrawingReadResult::Unreadable:
            ReportAndWait("Could not read file: " + DrawingFileName);
            break;
        case DrawingReadResult::NotADrawing:
            ReportAndWait("Not a drawing file: " + DrawingFileName);
            break;
    }
}
