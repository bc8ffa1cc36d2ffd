// The one way files are read and written. Writing: a new file is made without a name (O_TMPFILE)
// in the target's folder, filled, synced and only then linked into place, so a write that fails
// or is killed leaves the target as it was and nothing behind; where a new file cannot stand in
// for the old one, the old one is written in place with its bytes kept to be put back. Reading:
// opened without blocking, checked on the open descriptor.
#include "disk/careful_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <utility>

// The name a chain of symbolic links ends at, whether or not that file exists yet, so that a
// link stays a link and the file it points to takes the bytes.
static std::string FollowLinks(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), PATH_MAX);
        if (length <= 0) return path;
        const std::string link(target.data(), static_cast<size_t>(length));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return path;
}

static mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// ---- Named temporary files and what killed writers left of them ----

static const char TemporaryPrefix[] = ".quorvantis-";
static const char TemporarySuffix[] = ".tmp";

// A fresh temporary name in dir: ".quorvantis-PID-NNNNNNNN.tmp", short whatever the target's name.
static std::string TemporaryName(const std::string& dir) {
    static unsigned counter = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char tail[64];
    std::snprintf(
        tail, sizeof tail, "%ld-%08lx", static_cast<long>(getpid()),
        static_cast<unsigned long>((now.tv_nsec ^ (++counter * 2654435761u)) & 0xFFFFFFFF));
    return dir + "/" + TemporaryPrefix + tail + TemporarySuffix;
}

// Removes the temporary files that writers of ours left in dir when they were killed: our own
// kind of name, our own files, and the process that made each no longer runs.
static void RemoveLeftovers(const std::string& dir) {
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) return;
    const size_t prefix = sizeof TemporaryPrefix - 1, suffix = sizeof TemporarySuffix - 1;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix + suffix || name.compare(0, prefix, TemporaryPrefix) != 0 ||
            name.compare(name.size() - suffix, suffix, TemporarySuffix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix, &end, 10);
        if (pid <= 0 || pid == getpid() || end == nullptr || *end != '-') continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (fstatat(dirfd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid()) unlinkat(dirfd(folder), name.c_str(), 0);
    }
    closedir(folder);
}

// Closes and removes a new file that is not to be used.
static void DropNewFile(OutputFile& out) {
    const int error = errno;  // the reason for dropping it, kept for the caller
    if (out.Fd >= 0) close(out.Fd);
    if (!out.TemporaryName.empty()) unlink(out.TemporaryName.c_str());
    out.Fd = -1;
    out.TemporaryName.clear();
    out.Unnamed = false;
    errno = error;
}

// A new, empty file in the target's folder for the bytes: unnamed where the system allows, else
// under a temporary name. mode is that of the file it replaces; a new file takes what the umask
// gives. False with errno set when the folder takes no new file.
static bool MakeNewFile(OutputFile& out, std::optional<mode_t> mode) {
    RemoveLeftovers(out.Directory);
#ifdef O_TMPFILE
    // Linking an unnamed file into place goes through /proc/self/fd.
    if (access("/proc/self/fd", X_OK) == 0) {
        const int fd = open(out.Directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            out.Fd = fd;
            out.Unnamed = true;
            if (!mode || fchmod(fd, *mode) == 0) return true;
            DropNewFile(out);
            return false;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
#endif
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = TemporaryName(out.Directory);
        const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        out.Fd = fd;
        out.TemporaryName = name;
        if (fchmod(fd, mode ? *mode : 0666 & ~CurrentUmask()) == 0) return true;
        DropNewFile(out);
        return false;
    }
    errno = EEXIST;
    return false;
}

// ---- Writing ----

// A write past the process's file size limit fails as on a full disk ("file too large") and the
// old file is kept, instead of the system ending the process on the spot.
static void FailWritesPastTheSizeLimit() {
    static const bool ignored = [] {
        struct sigaction now {};
        if (sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL)
            signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

// The names of a file's extended attributes (its access control list among them); false when
// they cannot be listed.
#ifndef __EMSCRIPTEN__
static bool AttributeNames(int fd, std::vector<std::string>& names) {
    names.clear();
    ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::vector<char> list(static_cast<size_t>(size) + 1);
    size = flistxattr(fd, list.data(), list.size());
    if (size < 0) return false;
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(&list[at])) + 1)
        names.emplace_back(&list[at]);
    return true;
}
#endif

// Gives the new file exactly the old one's extended attributes, its access control list among
// them (a new file may have been given its folder's default list); false when that cannot be
// done, and the file is then written in place.
static bool CopyAttributes(int from, int to) {
#ifdef __EMSCRIPTEN__
    // The browser's file system keeps no extended attributes.
    (void)from;
    (void)to;
#else
    std::vector<std::string> old, made;
    if (!AttributeNames(from, old) || !AttributeNames(to, made)) return false;
    for (const std::string& name : made) {
        if (std::find(old.begin(), old.end(), name) == old.end() &&
            fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
            return false;
    }
    for (const std::string& name : old) {
        const ssize_t size = fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t got = fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0 || fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(got), 0) != 0)
            return false;
    }
#endif
    return true;
}

// An existing ordinary file: replaced by a new file where the new one can be the same to its
// user (one link, same owner, group and mode), else written in place.
static bool BeginExisting(OutputFile& out, std::string& reason) {
    // Only a file the user may open for writing is written, whatever the folder allows. A file
    // the user may write but not read (mode 0222) is written too, as a plain create-or-truncate
    // would write it, but only by a new file taking its name: writing it in place needs its old
    // bytes read first, to be put back should the write fail.
    int fd = open(out.Target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES) {
        fd = open(out.Target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        reason = SystemReason(errno);
        return false;
    }
    struct stat old {};
    if (fstat(fd, &old) != 0 || !S_ISREG(old.st_mode)) {
        close(fd);
        reason = "not an ordinary file";
        return false;
    }
    out.Exists = true;
    if (old.st_nlink == 1 && MakeNewFile(out, old.st_mode & 07777)) {
        struct stat made {};
        const bool sameOwner = fstat(out.Fd, &made) == 0 &&
                               ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                                fchown(out.Fd, old.st_uid, old.st_gid) == 0);
        // A change of owner clears the set-id bits, so the mode is set again after it; the
        // access control list, set after the mode, keeps the group's entry and the mask apart.
        if (sameOwner && fchmod(out.Fd, old.st_mode & 07777) == 0 && CopyAttributes(fd, out.Fd)) {
            close(fd);
            out.How = OutputFile::Way::Replace;
            return true;
        }
        DropNewFile(out);
    }
    if (!readable) {
        close(fd);
        reason = SystemReason(EACCES);
        return false;
    }
    // In place: under the file's lock, so that a second writer waits instead of mixing its bytes
    // in, the old bytes are read first, through the descriptor that will write them, to be put
    // back should the write fail, and a copy of them is kept where it outlives the process.
    if (!LockForInPlaceWrite(fd, reason)) {
        close(fd);
        return false;
    }
    try {
        std::string error;
        const bool read =
            ReadInputBytes(fd, SIZE_MAX, out.OldBytes, error) && lseek(fd, 0, SEEK_SET) == 0;
        if (!read) {
            reason = error.empty() ? SystemReason(errno) : error;
            close(fd);
            return false;
        }
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
        close(fd);
        return false;
    }
    // A stopping signal from here on waits until the file is whole again, so that a stop never
    // falls between the copy being made and its being removed.
    HoldStoppingSignals();
    if (!KeepInPlaceCopy(out.Target, fd, out.OldBytes, out.Copy, reason)) {
        close(fd);
        out.OldBytes.clear();
        ReleaseStoppingSignals();
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.Fd = fd;
    out.How = OutputFile::Way::InPlace;
    return true;
}

// A target that is not there yet: a new file made in its folder, to take the name when finished.
static bool BeginAbsent(OutputFile& out, std::string& reason) {
    if (!MakeNewFile(out, std::nullopt)) {
        reason = SystemReason(errno);
        DropNewFile(out);
        return false;
    }
    out.How = OutputFile::Way::Replace;
    return true;
}

bool BeginOutputFile(const std::string& name, FileKinds kinds, OutputFile& out,
                     std::string& reason) {
    out = OutputFile{};
    FailWritesPastTheSizeLimit();
    if (name.empty()) {
        reason = "no file name given";
        return false;
    }
    if (kinds == FileKinds::StreamsToo && name == "-") {
        out.Fd = dup(STDOUT_FILENO);
        if (out.Fd < 0) {
            reason = SystemReason(errno);
            return false;
        }
        out.How = OutputFile::Way::Stream;
        return true;
    }
    struct stat st {};
    const bool exists = stat(name.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        reason = SystemReason(errno);
        return false;
    }
    // A link to a missing file would have the file made wherever the link points, chosen by
    // whoever made the link.
    struct stat link {};
    if (!exists && lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        reason = "a link to a missing file";
        return false;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        reason = SystemReason(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A pipe or terminal named as the output takes the bytes as they come; a pipe waits for
        // its reader, as with any command-line tool. Nothing else that is not a file is written.
        if (kinds != FileKinds::StreamsToo || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
            reason = "not an ordinary file";
            return false;
        }
        out.Fd = open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        struct stat opened {};
        if (out.Fd < 0 || fstat(out.Fd, &opened) != 0 || S_ISREG(opened.st_mode) ||
            S_ISDIR(opened.st_mode)) {
            reason = out.Fd < 0 ? SystemReason(errno) : "not a pipe or device";
            if (out.Fd >= 0) close(out.Fd);
            out.Fd = -1;
            return false;
        }
        out.How = OutputFile::Way::Stream;
        return true;
    }
    out.Target = FollowLinks(name);
    out.Directory = FolderOf(out.Target);
    if (exists) {
        RecoverInPlaceCopy(name);
        return BeginExisting(out, reason);
    }
    return BeginAbsent(out, reason);
}

bool BeginNewOutputFile(const std::string& name, OutputFile& out, std::string& reason) {
    out = OutputFile{};
    FailWritesPastTheSizeLimit();
    if (name.empty()) {
        reason = "no file name given";
        return false;
    }
    struct stat st {};
    if (lstat(name.c_str(), &st) == 0) {
        reason = SystemReason(EEXIST);
        return false;
    }
    if (errno != ENOENT) {
        reason = SystemReason(errno);
        return false;
    }
    out.Target = name;
    out.Directory = FolderOf(name);
    out.NewOnly = true;
    return BeginAbsent(out, reason);
}

bool WriteOutputBytes(OutputFile& out, const void* data, size_t size, std::string& reason) {
    if (out.Fd < 0) {
        reason = "not open";
        return false;
    }
    if (out.How == OutputFile::Way::InPlace && InPlaceSignalPending()) {
        reason = "stopped by a signal";
        return false;
    }
    if (!WriteAll(out.Fd, static_cast<const uint8_t*>(data), size)) {
        reason = SystemReason(errno);
        return false;
    }
    if (out.How == OutputFile::Way::InPlace) {
        out.NewSum = ChecksumBytes(out.NewSum, static_cast<const uint8_t*>(data), size);
        out.NewSize += size;
    }
    return true;
}

// In place, after a failure: the old bytes back, the old length, synced; the copy of them is then
// no longer needed. Should that fail, the copy stays for the next run to put back.
static void PutOldBytesBack(OutputFile& out) {
    const bool back = lseek(out.Fd, 0, SEEK_SET) == 0 &&
                      WriteAll(out.Fd, out.OldBytes.data(), out.OldBytes.size()) &&
                      ftruncate(out.Fd, static_cast<off_t>(out.OldBytes.size())) == 0 &&
                      fsync(out.Fd) == 0;
    if (back) {
        DropInPlaceCopy(out.Copy, false, 0, 0);
    } else if (out.Copy.Fd >= 0) {
        close(out.Copy.Fd);
        out.Copy = InPlaceCopy{};
    }
}

// In place, once the file is whole again: its lock let go, and a stopping signal that came
// meanwhile acted on.
static void EndInPlace(OutputFile& out) {
    close(out.Fd);
    out.Fd = -1;
    out.How = OutputFile::Way::None;
    out.OldBytes.clear();
    ReleaseStoppingSignals();
}

// Gives the finished new file the target's name; false with errno set.
static bool PutNewFileInPlace(OutputFile& out) {
    struct stat now {};
    if (out.NewOnly) {
        // A link, unlike a rename, never takes a name that is there: of two writers racing for
        // one name, the second fails.
        if (lstat(out.Target.c_str(), &now) == 0) {
            errno = EEXIST;
            return false;
        }
        if (out.Unnamed) {
            const std::string self = "/proc/self/fd/" + std::to_string(out.Fd);
            return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, out.Target.c_str(),
                          AT_SYMLINK_FOLLOW) == 0;
        }
        if (link(out.TemporaryName.c_str(), out.Target.c_str()) != 0) return false;
        unlink(out.TemporaryName.c_str());
        out.TemporaryName.clear();
        return true;
    }
    // The target must still be an ordinary file (or absent) at the moment it is replaced.
    if (lstat(out.Target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        errno = EEXIST;
        return false;
    }
    if (!out.Unnamed) {
        if (rename(out.TemporaryName.c_str(), out.Target.c_str()) != 0) return false;
        out.TemporaryName.clear();
        return true;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(out.Fd);
    if (!out.Exists) {
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, out.Target.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    // A name cannot be linked over, so the new file gets a temporary name for the instant before
    // it is renamed over the target.
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = TemporaryName(out.Directory);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (rename(name.c_str(), out.Target.c_str()) == 0) return true;
        const int error = errno;
        unlink(name.c_str());
        errno = error;
        return false;
    }
    errno = EEXIST;
    return false;
}

bool FinishOutputFile(OutputFile& out, std::string& reason) {
    bool ok = true;
    switch (out.How) {
        case OutputFile::Way::None:
            reason = "not open";
            return false;
        case OutputFile::Way::Stream:
            ok = close(out.Fd) == 0;
            if (!ok) reason = SystemReason(errno);
            out.Fd = -1;
            break;
        case OutputFile::Way::InPlace: {
            const off_t length = lseek(out.Fd, 0, SEEK_CUR);
            ok = length >= 0 && ftruncate(out.Fd, length) == 0 && fsync(out.Fd) == 0;
            if (ok) {
                DropInPlaceCopy(out.Copy, true, out.NewSize, out.NewSum);
            } else {
                reason = SystemReason(errno);
                PutOldBytesBack(out);
            }
            EndInPlace(out);
            return ok;
        }
        case OutputFile::Way::Replace:
            ok = fsync(out.Fd) == 0 && PutNewFileInPlace(out);
            if (!ok) reason = SystemReason(errno);
            DropNewFile(out);
            if (ok) SyncFolder(out.Directory);
            break;
    }
    out.How = OutputFile::Way::None;
    out.OldBytes.clear();
    return ok;
}

// Ends an output that failed: the target and its folder are left as they were (a stream keeps
// what it was given).
static void AbandonOutputFile(OutputFile& out) {
    switch (out.How) {
        case OutputFile::Way::None:
            return;
        case OutputFile::Way::Stream:
            close(out.Fd);
            out.Fd = -1;
            break;
        case OutputFile::Way::InPlace:
            PutOldBytesBack(out);
            EndInPlace(out);
            return;
        case OutputFile::Way::Replace:
            DropNewFile(out);
            break;
    }
    out.How = OutputFile::Way::None;
    out.OldBytes.clear();
}

OutputFile::~OutputFile() {
    AbandonOutputFile(*this);
}

// Takes what from holds, leaving it with nothing to abandon.
static void TakeOutput(OutputFile& to, OutputFile& from) {
    to.How = std::exchange(from.How, OutputFile::Way::None);
    to.Fd = std::exchange(from.Fd, -1);
    to.Target = std::exchange(from.Target, {});
    to.Directory = std::exchange(from.Directory, {});
    to.TemporaryName = std::exchange(from.TemporaryName, {});
    to.Unnamed = std::exchange(from.Unnamed, false);
    to.Exists = std::exchange(from.Exists, false);
    to.NewOnly = std::exchange(from.NewOnly, false);
    to.OldBytes = std::exchange(from.OldBytes, {});
    to.Copy = std::exchange(from.Copy, {});
    to.NewSize = std::exchange(from.NewSize, 0);
    to.NewSum = std::exchange(from.NewSum, ChecksumStart);
}

OutputFile::OutputFile(OutputFile&& other) noexcept {
    TakeOutput(*this, other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        AbandonOutputFile(*this);
        TakeOutput(*this, other);
    }
    return *this;
}

bool WriteWholeFile(const std::string& name, FileKinds kinds, const void* data, size_t size,
                    std::string& reason) {
    OutputFile out;
    if (!BeginOutputFile(name, kinds, out, reason)) return false;
    if (!WriteOutputBytes(out, data, size, reason)) return false;
    return FinishOutputFile(out, reason);
}

// ---- Reading ----

InputResult OpenInputFile(const std::string& name, FileKinds kinds, int& fd, std::string& reason,
                          int waitMilliseconds) {
    fd = -1;
    if (name.empty()) {
        reason = "no file name given";
        return InputResult::Missing;
    }
    if (kinds == FileKinds::StreamsToo && name == "-") {
        fd = dup(STDIN_FILENO);
        if (fd >= 0) return InputResult::Ok;
        reason = SystemReason(errno);
        return InputResult::Unreadable;
    }
    // Without O_NONBLOCK, opening a pipe waits for a writer: possibly for ever.
    const int opened = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) {
        const int error = errno;
        reason = SystemReason(error);
        struct stat st {};
        if (stat(name.c_str(), &st) != 0) return InputResult::Missing;
        return S_ISREG(st.st_mode) ? InputResult::Unreadable : InputResult::NotOrdinary;
    }
    struct stat st {};
    if (fstat(opened, &st) != 0) {
        reason = SystemReason(errno);
        close(opened);
        return InputResult::Unreadable;
    }
    // A file left half-written in place by a writer that was stopped gets its old bytes back
    // before it is read.
    if (S_ISREG(st.st_mode)) RecoverInPlaceCopy(name);
    const bool stream = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
    if (!S_ISREG(st.st_mode) && !(kinds == FileKinds::StreamsToo && stream)) {
        reason = S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : "not an ordinary file";
        close(opened);
        return InputResult::NotOrdinary;
    }
    if (S_ISFIFO(st.st_mode)) {
        // A pipe is read once something is written to it (or its writer has come and gone).
        pollfd wait{opened, POLLIN, 0};
        int ready;
        do {
            ready = poll(&wait, 1, waitMilliseconds);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            reason = ready == 0 ? "nothing was written to it" : SystemReason(errno);
            close(opened);
            return InputResult::Unreadable;
        }
    }
    fcntl(opened, F_SETFL, fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    fd = opened;
    return InputResult::Ok;
}

bool ReadInputBytes(int fd, size_t limit, std::vector<uint8_t>& bytes, std::string& reason) {
    bytes.clear();
    constexpr size_t Chunk = 64 * 1024;
    while (bytes.size() < limit) {
        const size_t want = std::min(Chunk, limit - bytes.size());
        const size_t at = bytes.size();
        bytes.resize(at + want);
        const ssize_t got = read(fd, bytes.data() + at, want);
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (got < 0) {
            reason = SystemReason(errno);
            bytes.clear();
            return false;
        }
        bytes.resize(at + static_cast<size_t>(got));
        if (got == 0) break;
    }
    return true;
}

// Whether a name is taken (by anything, a link to nowhere too); false with the reason when the
// folder cannot be looked in.
static bool NameTaken(const std::string& name, std::string& reason) {
    struct stat st {};
    if (lstat(name.c_str(), &st) == 0) return true;
    if (errno != ENOENT) reason = SystemReason(errno);
    return false;
}

NumberedOutput WriteFirstFreeName(
    std::string (*nameOf)(int number), int last,
    const std::function<bool(const std::string& name, std::string& reason)>& write) {
    NumberedOutput result;
    for (int number = 1; number <= last; ++number) {
        const std::string name = nameOf(number);
        if (NameTaken(name, result.Reason)) continue;
        if (!result.Reason.empty()) return result;
        std::string reason;
        if (write(name, reason)) {
            result.Written = true;
            result.Name = name;
            return result;
        }
        // Someone else took the name while the file was written (a failed write leaves nothing
        // under it): the next free number is tried. Any other failure is the answer.
        if (!NameTaken(name, result.Reason)) {
            result.Reason = reason;
            return result;
        }
    }
    result.Reason = "every name up to " + nameOf(last) + " is taken";
    return result;
}

bool IsSameFile(const std::string& input, const std::string& output) {
    struct stat in {
    }, out{};
    const bool haveIn =
        input == "-" ? fstat(STDIN_FILENO, &in) == 0 : stat(input.c_str(), &in) == 0;
    const bool haveOut =
        output == "-" ? fstat(STDOUT_FILENO, &out) == 0 : stat(output.c_str(), &out) == 0;
    return haveIn && haveOut && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

std::string MatchNameIgnoringCase(const std::string& name) {
    struct stat st {};
    if (name.empty() || lstat(name.c_str(), &st) == 0) return name;
    const size_t slash = name.find_last_of('/');
    const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string base = name.substr(prefix.size());
    DIR* folder = opendir(prefix.empty() ? "." : prefix.c_str());
    if (folder == nullptr) return name;
    std::string found;
    int matches = 0;
    while (const dirent* entry = readdir(folder)) {
        if (strcasecmp(entry->d_name, base.c_str()) == 0) {
            found = entry->d_name;
            ++matches;
        }
    }
    closedir(folder);
    return matches == 1 ? prefix + found : name;
}
