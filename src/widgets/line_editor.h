// The one-line text editor of the file dialog and the error chirp.
#pragma once

#include <cstdint>
#include <string>

// *escaped, when given, tells whether the edit ended on Esc.
std::string EditLine(int16_t x, int16_t y, int16_t maxLen, const std::string& text,
                     bool* escaped = nullptr);
void DrawCharCell(int16_t x, int16_t y, const std::string& text, int16_t i, int16_t mode);
void ErrorChirp();
