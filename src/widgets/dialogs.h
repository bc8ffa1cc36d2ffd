// The confirmation dialog ("Are you sure?") and the file dialog, each saving the screen under its
// box and putting it back when closed.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/graph.h"

extern ImageBlock SaveUnder;  // the one screen-save buffer; empty while no dialog is open
// The top left corner of the rectangle the buffer was claimed for: where its block came from.
extern int16_t SaveUnderX, SaveUnderY;
// The buffer claimed for a block of the rectangle, for the length of one dialog or command, and
// freed again.
void ClaimSaveUnder(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ReleaseSaveUnder();
extern const char* const FileButtonLabels[4];  // entries 1..3: "Name", "Do It", "Abort"

void OpenConfirmDialog(int16_t color, const std::string& question);
char WaitYesNo();  // 'Y' or 'N'
void CloseConfirmDialog();
void ConfirmNew();
void ConfirmQuit();

void OpenFileDialog(int16_t color, const std::string& title);
char RunFileDialog();  // 'D' or 'A'
void CloseFileDialog();
