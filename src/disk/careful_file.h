// Every file the program, the replay tool and the companion read or write goes through here, so
// that one policy holds for all of them: an output appears whole or not at all, keeps the file's
// own permissions, owner and links, never replaces what is not an ordinary file, and honours the
// umask; an input is opened without blocking and checked after it is open.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "disk/in_place_copy.h"
#include "disk/system_calls.h"

// What a name may be besides an ordinary file. The program and the replay tool take ordinary files
// only; the command-line companion also takes "-" (standard input or output) and writes straight
// into a pipe or character device named as its output, or reads from one named as its input.
enum class FileKinds { OrdinaryOnly, StreamsToo };

// ---- Reading ----

enum class InputResult { Ok, Missing, NotOrdinary, Unreadable };

// How long a named pipe given as an input may stay without a writer before the read gives up.
constexpr int StreamWaitMilliseconds = 5000;

// Opens name for reading; on Ok, fd is open and the caller's to close ("-" with StreamsToo gives a
// copy of standard input's descriptor). The open never blocks: what
// is opened is checked with fstat, so a name swapped for a pipe between a check and the open is
// refused, not waited on. A pipe taken with StreamsToo is waited on for at most waitMilliseconds
// for something to read. reason is the system's own ("permission denied").
InputResult OpenInputFile(const std::string& name, FileKinds kinds, int& fd, std::string& reason,
                          int waitMilliseconds = StreamWaitMilliseconds);

// Reads at most limit bytes from fd into bytes (replacing them); false with the reason on a read
// error.
bool ReadInputBytes(int fd, size_t limit, std::vector<uint8_t>& bytes, std::string& reason);

// ---- Writing ----

// One output in progress, move-only. Its bytes go to Fd (from the start, in order);
// FinishOutputFile puts them in place. An output that was not finished is abandoned when it goes:
// the target and its folder are left as they were (a stream keeps what it was given), so no early
// return can leave a half-made file.
struct OutputFile {
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();
    enum class Way { None, Replace, InPlace, Stream };
    Way How = Way::None;
    int Fd = -1;
    std::string Target;             // the ordinary file that takes the bytes, links followed
    std::string Directory;          // the target's folder
    std::string TemporaryName;      // a named temporary file in that folder, when there is one
    bool Unnamed = false;           // the new file has no name until it is finished
    bool Exists = false;            // the target was there before
    bool NewOnly = false;           // the name must still be free when the file takes it
    std::vector<uint8_t> OldBytes;  // in place: what the file held, to put back on failure
    InPlaceCopy Copy;               // in place: the same kept where it outlives the process
    uint64_t NewSize = 0;           // in place: the new bytes written so far, and their checksum
    uint64_t NewSum = ChecksumStart;
};

// Starts writing name. The bytes go to a new file that takes the name only when complete; where
// that cannot keep the file as it is (a second hard link, an owner or group that a new file could
// not have, a folder that takes no new file) the file is written in place, with its old bytes
// kept to be put back if the write fails. A file that cannot be opened for writing is not
// written; one that may be written but not read (mode 0222) is written only by a new file taking
// its name, since in place its old bytes could not be kept. False with the reason, and nothing
// changed, when the output cannot be had.
bool BeginOutputFile(const std::string& name, FileKinds kinds, OutputFile& out,
                     std::string& reason);
// Starts writing a file that must be new: name must not exist, not even as a link to nowhere,
// and the finished file takes it only if it is still free then (an exclusive create: a file made
// under that name meanwhile is never replaced, and the finish fails). The new file gets what the
// umask gives. False with the reason ("file exists" when the name is taken), nothing changed.
bool BeginNewOutputFile(const std::string& name, OutputFile& out, std::string& reason);
// Writes size bytes to the output; false with the reason on failure.
bool WriteOutputBytes(OutputFile& out, const void* data, size_t size, std::string& reason);
// Ends a complete output: synced and put in place. On failure everything is as it was.
bool FinishOutputFile(OutputFile& out, std::string& reason);

// The whole output in one call.
bool WriteWholeFile(const std::string& name, FileKinds kinds, const void* data, size_t size,
                    std::string& reason);

// A file made new under the first free name of a numbered series (the snapshots, the rescue
// files): nameOf(1), nameOf(2) .. nameOf(last), skipping every name something has taken (a link
// to nowhere too). write(name, reason) must make the file new (BeginNewOutputFile), so that a name
// taken while it writes fails; the next number is then tried, and any other failure is the
// answer. Written false with the reason when nothing could be written.
struct NumberedOutput {
    bool Written = false;
    std::string Name;    // the file written
    std::string Reason;  // why nothing was written
};
NumberedOutput WriteFirstFreeName(
    std::string (*nameOf)(int number), int last,
    const std::function<bool(const std::string& name, std::string& reason)>& write);

// True when output would write the very file that input names (same device and inode, through
// links and hard links alike). "-" stands for standard input as an input, standard output as an
// output.
bool IsSameFile(const std::string& input, const std::string& output);

// The name as the old system's file search found it, ignoring case, for files copied from a DOS
// disk (QUORVANT.DAT for quorvant.dat): the name itself when something of that name is there,
// else the one entry of its folder whose name matches it ignoring case, else the name itself.
std::string MatchNameIgnoringCase(const std::string& name);

