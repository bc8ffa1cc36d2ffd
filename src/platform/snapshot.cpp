// The machine's snapshot key, shared by every machine: the visual page, without the pointer, as
// a new picture file in the current folder.
#include "platform/snapshot.h"

#include <cstdio>
#include <new>

#include "disk/careful_file.h"

std::string SnapshotName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "quorvantis-%03d.png", number);
    return name;
}

static SnapshotResult WriteSnapshot() {
    const NumberedOutput written =
        WriteFirstFreeName(SnapshotName, SnapshotLastNumber, WriteSnapshotPicture);
    SnapshotResult result;
    result.Saved = written.Written;
    result.Name = written.Name;
    result.Reason = written.Reason;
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
