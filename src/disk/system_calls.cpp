// The system's file calls as the careful reader and writer use them.
#include "disk/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string SystemReason(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] + 32);
    return text;
}

// Calls step(bytes, size, at) until all is done: each call takes what it can, EINTR is tried
// again, and no progress is a failure (EIO when the system gave no reason).
template <typename Byte, typename Step>
static bool Whole(Byte* bytes, size_t size, off_t at, const Step& step) {
    while (size > 0) {
        const ssize_t done = step(bytes, size, at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            if (done == 0) errno = EIO;
            return false;
        }
        bytes += done;
        at += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
    return Whole(static_cast<const uint8_t*>(data), size, 0,
                 [fd](const uint8_t* b, size_t n, off_t) { return write(fd, b, n); });
}

bool WriteAllAt(int fd, const void* data, size_t size, off_t at) {
    return Whole(static_cast<const uint8_t*>(data), size, at,
                 [fd](const uint8_t* b, size_t n, off_t o) { return pwrite(fd, b, n, o); });
}

bool ReadAllAt(int fd, void* data, size_t size, off_t at) {
    return Whole(static_cast<uint8_t*>(data), size, at,
                 [fd](uint8_t* b, size_t n, off_t o) { return pread(fd, b, n, o); });
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
