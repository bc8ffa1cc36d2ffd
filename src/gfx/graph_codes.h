// The graphics layer's numbers: the driver and mode InitGraph is asked for, its result codes, and
// the fonts, directions, justifications, fill patterns, line styles and write modes its settings
// take. Plain constants, for the layer's users and its own internal settings alike.
#pragma once

#include <cstdint>

// Driver and mode numbers asked for by InitGraph.
constexpr int16_t EGA = 3;
constexpr int16_t EGAHi = 1;

// GraphResult codes.
constexpr int16_t grOk = 0;
constexpr int16_t grNoInitGraph = -1;
constexpr int16_t grNotDetected = -2;
constexpr int16_t grInvalidDriver = -4;
constexpr int16_t grInvalidMode = -10;
constexpr int16_t grError = -11;
constexpr int16_t grInvalidFont = -13;

// Fonts, directions and justifications.
constexpr int16_t DefaultFont = 0;
constexpr int16_t TriplexFont = 1;
constexpr int16_t SmallFont = 2;
constexpr int16_t HorizDir = 0;
constexpr int16_t VertDir = 1;
constexpr int16_t LeftText = 0;
constexpr int16_t CenterText = 1;
constexpr int16_t RightText = 2;
constexpr int16_t BottomText = 0;
constexpr int16_t TopText = 2;

// Fill patterns, line styles and write modes.
constexpr int16_t EmptyFill = 0;
constexpr int16_t SolidFill = 1;
constexpr int16_t SolidLn = 0;
constexpr int16_t DashedLn = 3;
constexpr int16_t CopyPut = 0;
constexpr int16_t XORPut = 1;
