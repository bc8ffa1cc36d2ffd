// Graphics layer: two 640 x 350 pages of 16-colour pixels and every drawing, text and image-block
// operation the program draws with. Coordinates are relative to the viewport; rectangles include
// their edge pixels; nothing is ever written outside a page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Driver, mode and result numbers, fonts, directions, justifications, fill patterns, line styles
// and write modes.
#include "gfx/graph_codes.h"

// The pages, their size (ScreenWidth x ScreenHeight) and the page shown belong to the display
// adapter, the machine's; the graphics layer draws into them.
#include "platform/adapter.h"

// The driver and the two stroked fonts linked into the program; registering them is the first
// step of StartGraphics.
struct LinkedDriver;
struct StrokedFont;
extern const LinkedDriver EgaVgaDriver;
extern const StrokedFont TriplexFontData;
extern const StrokedFont SmallFontData;

// Returns the driver number (>= 0) or a negative code when refused.
int16_t RegisterBGIdriver(const LinkedDriver& driver);
// Returns the font number (TriplexFont or SmallFont) or a negative code when refused.
int16_t RegisterBGIfont(const StrokedFont& font);

// Enters graphics mode: clears both pages, page 0 active and visible, default settings (colour 15,
// solid fill in 15, solid lines, copy mode, whole-screen viewport, DefaultFont HorizDir size 1,
// LeftText/TopText). Opens the machine's display; fails with a non-zero GraphResult when the
// machine has none or the driver and mode are not EGA/EGAHi.
void InitGraph(int16_t& driver, int16_t& mode, const std::string& driverPath);
int16_t GraphResult();  // the last result; reading it resets it to grOk
void CloseGraph();      // closes the display, back to the text console
bool GraphActive();

int16_t GetMaxX();  // 639
int16_t GetMaxY();  // 349

void SetActivePage(int16_t page);  // page drawn and read
void SetVisualPage(int16_t page);  // page shown
int16_t GetActivePage();
int16_t GetVisualPage();

void SetColor(int16_t color);
int16_t GetColor();
void SetFillStyle(int16_t pattern, int16_t color);
void SetLineStyle(int16_t style, uint16_t pattern, int16_t thickness);  // SolidLn or DashedLn
void SetWriteMode(int16_t mode);  // acts on Line and Rectangle only
void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PutPixel(int16_t x, int16_t y, int16_t color);
int16_t GetPixel(int16_t x, int16_t y);
// A run of count pixels from (x, y) rightwards, one colour index a byte, for work that goes along
// whole rows. GetPixelRow reads the active page as GetPixel does (0 off the screen); PutPixelRow
// writes as PutPixel does, only inside the viewport when clipping and never outside the screen,
// and notes the page changed once.
void GetPixelRow(int16_t x, int16_t y, int16_t count, uint8_t* colors);
void PutPixelRow(int16_t x, int16_t y, int16_t count, const uint8_t* colors);
void Circle(int16_t x, int16_t y, uint16_t radius);
void PieSlice(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle,
              uint16_t radius);  // 0, 360
void FloodFill(int16_t x, int16_t y, int16_t border);

void SetTextStyle(int16_t font, int16_t direction, int16_t size);
void SetTextJustify(int16_t horiz, int16_t vert);
void OutTextXY(int16_t x, int16_t y, const std::string& text);
uint16_t TextWidth(const std::string& text);
uint16_t TextHeight(const std::string& text);

// A captured screen rectangle: header W-1, H-1 (little-endian), then per row the strips of planes
// 3, 2, 1, 0, leftmost pixel in bit 7.
using ImageBlock = std::vector<uint8_t>;

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // 0 above 65,535 bytes
// Writes the rectangle of the active page into the block, never past block.size().
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ImageBlock& block);
// Puts the block with its top-left corner at (x, y) by copy (op is CopyPut); never reads past
// block.size().
void PutImage(int16_t x, int16_t y, const ImageBlock& block, int16_t op);
