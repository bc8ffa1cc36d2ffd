// The print key's file: the print of the drawing (render/print/print.h) written as a PNG with its
// dpi in a pHYs chunk, as `quorvantis-render sirds` writes the drawing saved, under the next free
// name quorvantis-print-001.png, quorvantis-print-002.png, ... in the current folder, made new and
// never replacing anything (as the snapshot's is).
#pragma once

#include <cstdint>
#include <string>

#include "platform/print_key.h"
#include "render/render.h"

constexpr int PrintLastNumber = 999;

// The name of print number n: "quorvantis-print-004.png".
std::string PrintName(int number);

struct PrintResult {
    bool Printed = false;
    std::string Name;    // the file written
    std::string Reason;  // why nothing was written
};

// The print of canvas at a print's defaults with the seed, on `threads` threads (0: one a
// processor), written as the first free print file.
PrintResult WritePrintFile(const CanvasPixels& canvas, uint32_t seed, int threads);

// What the title and the console say after a print, behind "Quorvantis: ": "printed
// quorvantis-print-004.png" or "could not print: REASON".
std::string PrintMessage(const PrintResult& result);

// The print key's action for the machines (platform/print_key.h): the drawing as it stands and
// the clock's reading (PlatformTimeOfDay, the program's seed: a replay's --seed) taken at the key,
// and the work that writes the print file with them.
PrintWork BeginPrintOfDrawing(int threads);
