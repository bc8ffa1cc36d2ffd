// The companion's picture inputs opened as the careful reader opens them, with messages that name
// what the input should have been.
#include "render/sources/picture_input.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>

#include "disk/careful_file.h"

bool HasPngSignature(const uint8_t (&bytes)[8], size_t count) {
    return count == 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

// Opens an input of the engine's commands ("-" too); nothing or the failure, `kind` naming what the
// input should have been.
static Outcome OpenEngineInput(const std::string& name, const std::string& kind, int& fd) {
    std::string reason;
    switch (OpenInputFile(name, FileKinds::StreamsToo, fd, reason)) {
        case InputResult::Ok:
            return std::nullopt;
        case InputResult::Missing:
            if (reason.rfind("no such file", 0) == 0) return ReadFailure(name, "no such file");
            return ReadFailure(name, "not " + kind + " (" + reason + ")");
        case InputResult::NotOrdinary:
            return ReadFailure(name, "not " + kind + " (" + reason + ")");
        case InputResult::Unreadable:
            break;
    }
    return ReadFailure(name, "cannot be read: " + reason);
}

Outcome ReadStart(int fd, const std::string& name, uint8_t* bytes, size_t want, size_t& got) {
    got = 0;
    while (got < want) {
        const ssize_t n = read(fd, bytes + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadFailure(name, "cannot be read: " + SystemReason(errno));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return std::nullopt;
}

Outcome OpenPictureInput(const std::string& name, const std::string& kind, int& fd,
                         uint8_t (&start)[8], size_t& got) {
    if (Outcome failed = OpenEngineInput(name, kind, fd)) return failed;
    Outcome read = ReadStart(fd, name, start, 8, got);
    if (read) close(fd);
    return read;
}
