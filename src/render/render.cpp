// The rules that show a picture at the screen's shape, and the seed of the time of day.
#include "render/render.h"

#include <algorithm>
#include <ctime>

#include "platform/adapter.h"

// Adding half the divisor before dividing rounds to the nearest row: 240 rows at scale 1 give
// (230400 + 350) / 700 = 329. The product is formed in 64 bits.
int ScreenShapedRows(int height, int scale) {
    const int64_t tall = static_cast<int64_t>(height) * scale * ShapedScreenHeight;
    return static_cast<int>((2 * tall + ScreenHeight) / (2 * ScreenHeight));
}

int SourceRowForPictureRow(int y, int rows, int height) {
    if (height == ScreenHeight) return PageRowForPictureRow(y, rows);
    return NearestSourceIndex(y, height, rows);
}

// For 350 rows shown as 480, outputs 1 and 2 give 1050/960 and 1750/960, both source row 1. With i
// in 0..to-1 the result stays below from; to must not be 0.
int NearestSourceIndex(int64_t i, int64_t from, int64_t to) {
    return static_cast<int>((2 * i + 1) * from / (2 * to));
}

IndexedPicture ScreenShapedPicture(const uint8_t* pixels, int width, int height, int scale) {
    const int64_t outW = static_cast<int64_t>(width) * scale;
    const int outH = ScreenShapedRows(height, scale);
    // The size is tested before anything is allocated.
    if (width <= 0 || height <= 0 || scale <= 0 || outW * outH > MaxShapedPixels) return {};
    IndexedPicture out{static_cast<int>(outW), outH,
                       std::vector<uint8_t>(static_cast<size_t>(outW) * outH)};
    // Each source row is widened once; the rows that show it are copies of it.
    std::vector<uint8_t> wide(static_cast<size_t>(outW));
    // No source row is numbered -1, so the first pass fills wide before it is copied.
    int widened = -1;
    for (int y = 0; y < outH; ++y) {
        const int source = SourceRowForPictureRow(y, outH, height);
        if (source != widened) {
            const uint8_t* row = pixels + static_cast<size_t>(source) * width;
            for (int x = 0; x < width; ++x) {
                std::fill_n(wide.begin() + static_cast<long>(x) * scale, scale, row[x]);
            }
            widened = source;
        }
        std::copy(wide.begin(), wide.end(), out.Pixels.begin() + static_cast<long>(y) * outW);
    }
    return out;
}

uint32_t TimeOfDaySeed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Local time, so 13:05:09.37 gives 47109 * 100 + 37 = 4710937. The nanoseconds are cut, not
    // rounded, to hundredths.
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
                                 now.tv_nsec / 10000000);
}
