// The drawing kept when the program is told to end from outside (TERM, INT, HUP: a logout, `kill`,
// Ctrl-C in a terminal): unless the canvas is empty it is written as a drawing file that Load can
// open, under the first free name of rescue01.sav .. rescue99.sav in the current folder.
#pragma once

#include <string>

constexpr int RescueLastNumber = 99;

// The name of rescue file number n: "rescue01.sav".
std::string RescueName(int number);

struct RescueResult {
    bool Empty = false;  // nothing on the canvas: nothing written
    bool Saved = false;
    std::string Name;    // the file written
    std::string Reason;  // why nothing could be written
};

// The drawing as it stands: the canvas of page 0, with what an open dialog covers of it put back
// from the screen-save buffer first. The file is made new, never replacing anything (a name taken
// meanwhile moves on to the next). Leaves the graphics layer's active page as it was, its viewport
// the whole screen, and page 0 with the canvas uncovered, as the program is ending.
RescueResult RescueDrawing();

// The console line that says what was done: "the drawing was saved as rescue01.sav", "the canvas
// was empty: nothing was saved" or "the drawing could not be saved: REASON".
std::string RescueMessage(const RescueResult& result);
