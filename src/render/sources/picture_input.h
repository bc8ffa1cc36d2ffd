// Opening the companion's picture inputs ("-" and pipes too) and reading their first bytes, which
// tell a PNG from a drawing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/failure.h"

// Whether the first bytes of an input are a PNG's signature: count must be 8.
bool HasPngSignature(const uint8_t (&bytes)[8], size_t count);

// Reads up to `want` bytes from the start of fd, fewer only when the input ends; nothing or the
// failure.
Outcome ReadStart(int fd, const std::string& name, uint8_t* bytes, size_t want, size_t& got);

// Opens a picture input and reads its first 8 bytes, which tell a PNG; nothing or the failure,
// `kind` naming what the input should have been. On success fd is open and the caller's to close.
Outcome OpenPictureInput(const std::string& name, const std::string& kind, int& fd,
                         uint8_t (&start)[8], size_t& got);
