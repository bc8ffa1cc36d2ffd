// The 20 tool icons read from the icon file at start-up.
#pragma once

#include "gfx/graph.h"

constexpr const char* IconFile = "quorvant.dat";
constexpr int IconCount = 20;
extern ImageBlock IconImage[IconCount + 1];  // 1..10 raised, 11..20 pressed

// Reads the icon file; ends the program (exit code 1, message on standard error) when it is
// missing, short or unreadable.
void LoadIcons();
