// The copy of a file's old bytes kept while it is written in place, the lock that keeps a second
// writer out, and the stopping signals held off meanwhile. A copy is one file: a fixed header (the
// file's device and inode, the old bytes' length and checksum, and, once the writer is done, the
// new bytes' length and checksum), the file's path, then the old bytes.
#include "disk/in_place_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "disk/system_calls.h"

// ---- Lock and checksum ----

bool LockForInPlaceWrite(int fd, std::string& reason) {
    for (int waited = 0;; waited += 20) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            reason = SystemReason(errno);
            return false;
        }
        if (waited >= InPlaceLockWaitMilliseconds) {
            reason = "another program is writing it";
            return false;
        }
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

uint64_t ChecksumBytes(uint64_t sum, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) sum = (sum ^ data[i]) * 0x100000001b3ULL;
    return sum;
}

// ---- Where copies are kept ----

struct CopyHeader {
    char Magic[8];
    uint64_t Device, Inode, OldSize, OldSum;
    uint64_t NewWhole, NewSize, NewSum;  // NewWhole 1 once the writer finished the new bytes
    uint64_t PathLength;
};
static_assert(sizeof(CopyHeader) == 72);
static constexpr char CopyMagic[8] = {'Q', 'V', 'C', 'O', 'P', 'Y', '1', '\n'};

static std::string CopyTail(dev_t device, ino_t inode) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "%llx-%llx", static_cast<unsigned long long>(device),
                  static_cast<unsigned long long>(inode));
    return tail;
}

// The copy beside the file: ".quorvantis-copy-DEVICE-INODE" in its folder.
static std::string BesideCopyName(const std::string& folder, dev_t device, ino_t inode) {
    return folder + "/.quorvantis-copy-" + CopyTail(device, inode);
}

// The user's state folder for copies; "" when there is no home to put it in.
static std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return "";
        base = std::string(home) + "/.local/state";
    }
    return base + "/quorvantis";
}

static std::string StateCopyName(dev_t device, ino_t inode) {
    const std::string folder = StateFolder();
    return folder.empty() ? "" : folder + "/copy-" + CopyTail(device, inode);
}

// Makes the folder and those above it that are missing, for the user alone.
static bool MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// ---- Keeping and dropping a copy ----

bool KeepInPlaceCopy(const std::string& target, int fd, const std::vector<uint8_t>& old,
                     InPlaceCopy& copy, std::string& reason) {
    copy = InPlaceCopy{};
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        reason = SystemReason(errno);
        return false;
    }
    char resolved[PATH_MAX];
    const std::string path = realpath(target.c_str(), resolved) != nullptr ? resolved : target;
    // Beside the file first; where its folder takes no new file (or a copy that could not be
    // removed is in the way), in the user's state folder.
    const mode_t mode = st.st_mode & 0666;
    std::string name = BesideCopyName(FolderOf(path), st.st_dev, st.st_ino);
    int out = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (out < 0) {
        name = StateCopyName(st.st_dev, st.st_ino);
        if (!name.empty() && MakeFolders(FolderOf(name))) {
            out = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode & 0600);
        }
        if (out < 0) {
            reason = "no copy of its old bytes could be kept: " + SystemReason(errno);
            return false;
        }
    }
    CopyHeader header{};
    std::memcpy(header.Magic, CopyMagic, sizeof CopyMagic);
    header.Device = st.st_dev;
    header.Inode = st.st_ino;
    header.OldSize = old.size();
    header.OldSum = ChecksumBytes(ChecksumStart, old.data(), old.size());
    header.PathLength = path.size();
    const bool kept = WriteAllAt(out, &header, sizeof header, 0) &&
                      WriteAllAt(out, path.data(), path.size(), sizeof header) &&
                      WriteAllAt(out, old.data(), old.size(),
                                 static_cast<off_t>(sizeof header + path.size())) &&
                      fsync(out) == 0;
    if (!kept) {
        reason = "no copy of its old bytes could be kept: " + SystemReason(errno);
        close(out);
        unlink(name.c_str());
        return false;
    }
    SyncFolder(FolderOf(name));
    copy.Path = name;
    copy.Fd = out;
    return true;
}

void DropInPlaceCopy(InPlaceCopy& copy, bool newWhole, uint64_t newSize, uint64_t newSum) {
    if (copy.Fd < 0) return;
    if (newWhole) {
        // Should the process stop before the copy is gone, the next run sees the new bytes are
        // whole and leaves them.
        const uint64_t done[3] = {1, newSize, newSum};
        if (WriteAllAt(copy.Fd, done, sizeof done, offsetof(CopyHeader, NewWhole)))
            fsync(copy.Fd);
    }
    close(copy.Fd);
    unlink(copy.Path.c_str());
    copy = InPlaceCopy{};
}

// ---- Finding what a killed writer left ----

static void Report(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

// The whole of a file open at fd, with its checksum; false when it cannot be read.
static bool ReadWhole(int fd, std::vector<uint8_t>& bytes, uint64_t& sum) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    if (!ReadAllAt(fd, bytes.data(), bytes.size(), 0)) return false;
    sum = ChecksumBytes(ChecksumStart, bytes.data(), bytes.size());
    return true;
}

// One copy found for the file (device, inode) open at fd under the lock, dealt with.
static void RecoverFrom(const std::string& name, int fd, bool writable, const std::string& copyName,
                        dev_t device, ino_t inode, uid_t fileOwner) {
    const int in = open(copyName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return;
    struct stat st {};
    CopyHeader header{};
    // Only a copy made by this user or by the file's owner is put back: in a folder others may
    // write, anyone could leave a file of that name to have their bytes written into the file.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_uid != geteuid() && st.st_uid != fileOwner)) {
        close(in);
        return;
    }
    // A copy too short for its header was begun by a writer stopped at once; one with another
    // header is not ours to touch.
    const bool begun = ReadAllAt(in, &header, sizeof header, 0);
    const bool ours = !begun || (std::memcmp(header.Magic, CopyMagic, sizeof CopyMagic) == 0 &&
                                 header.Device == static_cast<uint64_t>(device) &&
                                 header.Inode == static_cast<uint64_t>(inode));
    if (!ours) {
        close(in);
        return;
    }
    const uint64_t start = sizeof header + header.PathLength;
    std::vector<uint8_t> old;
    bool whole = begun && header.PathLength < PATH_MAX &&
                 static_cast<uint64_t>(st.st_size) == start + header.OldSize;
    if (whole) {
        old.resize(header.OldSize);
        whole = ReadAllAt(in, old.data(), old.size(), static_cast<off_t>(start)) &&
                ChecksumBytes(ChecksumStart, old.data(), old.size()) == header.OldSum;
    }
    close(in);
    // A copy that is not whole was being made when its writer stopped, before the file itself
    // was touched: the file is as it was.
    if (!whole) {
        unlink(copyName.c_str());
        return;
    }
    std::vector<uint8_t> now;
    uint64_t sum = 0;
    if (!ReadWhole(fd, now, sum)) return;
    const bool oldWhole = now.size() == header.OldSize && sum == header.OldSum;
    const bool newWhole = header.NewWhole == 1 && now.size() == header.NewSize &&
                          sum == header.NewSum;
    if (oldWhole || newWhole) {
        unlink(copyName.c_str());
        return;
    }
    const bool restored = writable && WriteAllAt(fd, old.data(), old.size(), 0) &&
                          ftruncate(fd, static_cast<off_t>(old.size())) == 0 && fsync(fd) == 0;
    if (!restored) {
        Report(name + " was left half-written by a write that was stopped; a copy of its old "
                      "bytes is kept in " + copyName);
        return;
    }
    unlink(copyName.c_str());
    Report(name + " was left half-written by a write that was stopped: its old bytes were put "
                  "back from the copy kept while it was written");
}

void RecoverInPlaceCopy(const std::string& name) {
    struct stat st {};
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved) == nullptr) return;
    const std::string candidates[2] = {BesideCopyName(FolderOf(resolved), st.st_dev, st.st_ino),
                                       StateCopyName(st.st_dev, st.st_ino)};
    struct stat found {};
    bool any = false;
    for (const std::string& candidate : candidates)
        any = any || (!candidate.empty() && lstat(candidate.c_str(), &found) == 0);
    if (!any) return;
    bool writable = true;
    int fd = open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        writable = false;
        fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) return;
    struct stat opened {};
    // A writer that holds the lock is still at work, and its copy is its own.
    if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
        !S_ISREG(opened.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return;
    }
    for (const std::string& candidate : candidates) {
        if (!candidate.empty())
            RecoverFrom(name, fd, writable, candidate, st.st_dev, st.st_ino, opened.st_uid);
    }
    close(fd);
}

// ---- Stopping signals ----

static constexpr int StoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static struct sigaction SavedActions[std::size(StoppingSignals)];
static int HoldDepth = 0;
static volatile sig_atomic_t PendingSignal = 0;

static void KeepSignal(int signal) {
    PendingSignal = signal;
}

void HoldStoppingSignals() {
    if (HoldDepth++ > 0) return;
    PendingSignal = 0;
    for (size_t i = 0; i < std::size(StoppingSignals); ++i) {
        sigaction(StoppingSignals[i], nullptr, &SavedActions[i]);
        // A signal the process ignores stays ignored.
        if (SavedActions[i].sa_handler == SIG_IGN) continue;
        struct sigaction keep {};
        keep.sa_handler = KeepSignal;
        keep.sa_flags = SA_RESTART;
        sigemptyset(&keep.sa_mask);
        sigaction(StoppingSignals[i], &keep, nullptr);
    }
}

bool InPlaceSignalPending() {
    return PendingSignal != 0;
}

void ReleaseStoppingSignals() {
    if (HoldDepth == 0 || --HoldDepth > 0) return;
    for (size_t i = 0; i < std::size(StoppingSignals); ++i) {
        if (SavedActions[i].sa_handler != SIG_IGN)
            sigaction(StoppingSignals[i], &SavedActions[i], nullptr);
    }
    const int signal = PendingSignal;
    PendingSignal = 0;
    if (signal != 0) raise(signal);
}
