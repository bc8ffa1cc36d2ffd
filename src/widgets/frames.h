// Frames, push buttons, the status line, the whole-screen fill and the sample letter.
#pragma once

#include <cstdint>
#include <string>

extern int16_t FrameCornerColor;  // 1 while the work screen is drawn at start-up, 0 otherwise

void FillScreen(int16_t color);
void DrawBevelFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t fill,
                    int16_t style);
void DrawDoubleFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);
void ClearStatusLine();
void ShowStatus(const std::string& text);
// The two-pixel bevel of a button around x1..x2 by y1..y2 (drawn to x2 + 1 and y2 + 2): light
// edges hi top and left, dark edges lo bottom and right, grey steps where they meet.
void DrawButtonBevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t hi, int16_t lo);
void DrawPushButton(int16_t x, int16_t y, int16_t n, int16_t state, const std::string& label);
void DrawLetterBox();
