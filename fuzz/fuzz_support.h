// Shared by the fuzz targets: a private scratch folder for the files the program reads by name,
// the background the page checks compare against, and the way a broken promise is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A folder of this process alone, made on first use and removed when the process exits.
const std::string& ScratchDir();
std::string ScratchPath(const std::string& name);
void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// The program reads the icon and help files from the current directory: these make the scratch
// folder current and go back to where the fuzzer was started, so its corpus paths keep working.
void EnterScratchDir();
void LeaveScratchDir();

// A fresh replay machine and graphics mode as at start-up (the screen geometry too), with both
// pages painted in vertical stripes of all 16 colours, so that a stray write of any colour shows
// against them. Entered once; every later call puts back the same settings and pages, which costs
// two page copies instead of a start-up.
void StartStripedGraphics();
std::vector<uint8_t> PageCopy(int16_t page);
// Whether the page equals before everywhere outside the rectangle x1..x2 by y1..y2 (both ends
// included; an empty rectangle when x1 > x2 or y1 > y2).
bool SameOutside(const std::vector<uint8_t>& before, int16_t page, long x1, long y1, long x2,
                 long y2);

// A promise of the program was broken: says which and aborts, so that libFuzzer keeps the input.
[[noreturn]] void FuzzFault(const char* what);
