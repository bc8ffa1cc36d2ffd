// The system's file calls as the careful reader and writer use them: a failure's reason in the
// program's words, whole writes and reads that ride out short counts and interruptions, and a
// path's folder and its sync.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The system's reason for an error number, as a phrase: "permission denied".
std::string SystemReason(int error);

// All size bytes written at fd's offset (a pipe too); false with errno set.
bool WriteAll(int fd, const void* data, size_t size);
// All size bytes written, or read, at offset `at` of a file; false with errno set (a read that
// finds the file's end fails too).
bool WriteAllAt(int fd, const void* data, size_t size, off_t at);
bool ReadAllAt(int fd, void* data, size_t size, off_t at);

// The folder a path names its file in: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& path);
// The folder's entries made durable (a name given, taken or changed).
void SyncFolder(const std::string& folder);
