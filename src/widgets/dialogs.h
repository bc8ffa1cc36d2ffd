// The confirmation dialog ("Are you sure?") and the file dialog, each saving the screen under its
// box and putting it back when closed.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/graph.h"

extern ImageBlock SaveUnder;  // the one screen-save buffer; empty while no dialog is open
extern uint16_t SaveUnderSize;
extern const char* const FileButtonLabels[4];  // entries 1..3: "Name", "Do It", "Abort"

void OpenConfirmDialog(int16_t color, const std::string& question);
char WaitYesNo();  // 'Y' or 'N'
void CloseConfirmDialog();
void ConfirmNew();
void ConfirmQuit();

void OpenFileDialog(int16_t color, const std::string& title);
char RunFileDialog();  // 'D' or 'A'
void CloseFileDialog();
