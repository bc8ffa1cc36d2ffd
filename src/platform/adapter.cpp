// The display adapter every machine shares: two pages of colour indices, the page on the monitor,
// and the default palette the monitor shows them in. The graphics layer draws into the pages;
// the machines read them.
#include "platform/adapter.h"

#include <cstring>

const uint8_t EgaPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

static uint8_t Pages[PageCount][ScreenWidth * ScreenHeight];
static uint32_t Versions[PageCount];
static int16_t ShownPage = 0;

static bool ValidPage(int16_t page) {
    return page >= 0 && page < PageCount;
}

uint8_t* PageMemory(int16_t page) {
    return ValidPage(page) ? Pages[page] : Pages[0];
}
const uint8_t* PagePixels(int16_t page) {
    return PageMemory(page);
}

uint32_t PageVersion(int16_t page) {
    return ValidPage(page) ? Versions[page] : 0;
}
void MarkPageChanged(int16_t page) {
    if (ValidPage(page)) ++Versions[page];
}

int16_t VisiblePage() {
    return ShownPage;
}
void SetVisiblePage(int16_t page) {
    if (ValidPage(page)) ShownPage = page;
}

void ClearPages() {
    for (int16_t page = 0; page < PageCount; ++page) {
        std::memset(Pages[page], 0, sizeof Pages[page]);
        MarkPageChanged(page);
    }
    ShownPage = 0;
}

int PageRowForPictureRow(int y, int rows) {
    return static_cast<int>((2 * static_cast<int64_t>(y) + 1) * ScreenHeight /
                            (2 * static_cast<int64_t>(rows)));
}
