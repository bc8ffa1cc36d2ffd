// The snapshot's picture as the machines with libpng write it: a 16-colour indexed PNG.
#include "platform/adapter.h"
#include "platform/png.h"
#include "platform/snapshot.h"

bool WriteSnapshotPicture(const std::string& name, std::string& reason) {
    return WriteNewShownPng(name, PagePixels(VisiblePage()), SnapshotColumnScale, SnapshotHeight,
                            &reason);
}
