// What keeps a file whole while it is written in place (a second hard link, someone else's file, a
// folder that takes no new file): a complete copy of its old bytes where it outlives the process,
// an advisory lock against a second writer, and the stopping signals held off until the file is
// whole again. A copy that a killed writer left is found by the next run that reads or writes the
// file, and put back when the file is not whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// How long a writer waits for another to finish writing the same file in place before it gives up.
constexpr int InPlaceLockWaitMilliseconds = 30000;

// Takes the advisory lock on the file open at fd, waiting up to InPlaceLockWaitMilliseconds for
// another writer to let it go. False with the reason ("another program is writing it").
bool LockForInPlaceWrite(int fd, std::string& reason);

// A running 64-bit FNV-1a checksum of a file's bytes, from the start.
constexpr uint64_t ChecksumStart = 0xcbf29ce484222325ULL;
uint64_t ChecksumBytes(uint64_t sum, const uint8_t* data, size_t size);

// The copy of a file's old bytes kept while it is written in place.
struct InPlaceCopy {
    std::string Path;  // empty: none kept
    int Fd = -1;
};

// Keeps a complete copy of old, the bytes of the file open at fd under the name target: beside
// the file when its folder takes a new file, else in the user's state folder
// ($XDG_STATE_HOME/quorvantis, or ~/.local/state/quorvantis). The copy and its folder are synced
// before this returns, so the copy survives whatever stops the process next. False with the
// reason (a full disk, a file size limit) when no copy could be kept: the file must then not be
// written in place.
bool KeepInPlaceCopy(const std::string& target, int fd, const std::vector<uint8_t>& old,
                     InPlaceCopy& copy, std::string& reason);
// The file is whole again, new (its length and checksum given) or old: the copy is marked so,
// then removed.
void DropInPlaceCopy(InPlaceCopy& copy, bool newWhole, uint64_t newSize, uint64_t newSum);

// Looks for a copy that a killed writer left of the file name (beside it or in the state
// folder) and made by this user or the file's owner. Under the file's lock, a file that is neither
// its old bytes nor the new ones the writer finished is given its old bytes back; the copy is then
// removed. What was done is reported on standard error. Nothing happens while another writer
// holds the file's lock.
void RecoverInPlaceCopy(const std::string& name);

// Catchable stopping signals (INT, TERM, HUP, QUIT) held off while a file is written in place:
// one that arrives meanwhile is kept, makes the write fail (InPlaceSignalPending), and is acted
// on once the file is whole again (ReleaseStoppingSignals). Calls nest.
void HoldStoppingSignals();
bool InPlaceSignalPending();
void ReleaseStoppingSignals();
