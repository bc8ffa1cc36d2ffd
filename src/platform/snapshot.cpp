// The machine's snapshot key, shared by every machine: the visual page, without the pointer, as
// a new picture file in the current folder.
#include "platform/snapshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "disk/careful_file.h"

std::string SnapshotName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "quorvantis-%03d.png", number);
    return name;
}

// Whether a name is taken (by anything, a link to nowhere too); false with the reason when the
// folder cannot be looked in.
static bool NameTaken(const std::string& name, std::string& reason) {
    struct stat st {};
    if (lstat(name.c_str(), &st) == 0) return true;
    if (errno != ENOENT) reason = SystemReason(errno);
    return false;
}

static SnapshotResult WriteSnapshot() {
    SnapshotResult result;
    for (int number = 1; number <= SnapshotLastNumber; ++number) {
        const std::string name = SnapshotName(number);
        if (NameTaken(name, result.Reason)) continue;
        if (!result.Reason.empty()) return result;
        std::string reason;
        if (WriteSnapshotPicture(name, reason)) {
            result.Saved = true;
            result.Name = name;
            return result;
        }
        // Someone else took the name while the picture was written (a failed write leaves
        // nothing under it): the next free number is tried. Any other failure is the answer.
        if (!NameTaken(name, result.Reason)) {
            result.Reason = reason;
            return result;
        }
    }
    result.Reason = "every name up to " + SnapshotName(SnapshotLastNumber) + " is taken";
    return result;
}

SnapshotResult TakeSnapshot() {
    try {
        return WriteSnapshot();
    } catch (const std::bad_alloc&) {
        SnapshotResult result;
        result.Reason = "out of memory";
        return result;
    }
}

std::string SnapshotMessage(const SnapshotResult& result) {
    if (result.Saved) return "saved " + result.Name;
    return "could not save a picture: " + result.Reason;
}
