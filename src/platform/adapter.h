// The display adapter every machine shares (platform/adapter.cpp): the EGA high-resolution mode's
// two pages of colour indices, the page on the monitor, the default palette the monitor shows
// them in, and the rule by which the monitor's 4:3 picture shows the page's rows. The graphics
// layer draws into the pages; the machines read them.
#pragma once

#include <cstdint>

// PageCount pages of ScreenWidth x ScreenHeight (640 x 350) colour indices, rows top first.
#include "base/screen_geometry.h"

// The pixels of a page; a number out of range means page 0.
uint8_t* PageMemory(int16_t page);
const uint8_t* PagePixels(int16_t page);
// A counter that grows whenever the page changes: the machines show only changed frames.
uint32_t PageVersion(int16_t page);
void MarkPageChanged(int16_t page);
// The page on the monitor; a number out of range is ignored.
int16_t VisiblePage();
void SetVisiblePage(int16_t page);
// Both pages to colour 0, page 0 on the monitor: the mode being entered.
void ClearPages();

// The 16 colours of the adapter's default palette as RGB.
extern const uint8_t EgaPalette[16][3];

// The monitor showed the 350 rows at the 4:3 shape of the screen, each pixel taller than wide. In
// a picture of `rows` rows at that shape, row y shows the page row under its middle, the
// nearest-row rule: floor((2y + 1) * 350 / (2 * rows)).
int PageRowForPictureRow(int y, int rows);
