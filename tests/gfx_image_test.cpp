// Image blocks: the planar byte layout, its sizes and edge cases, corner order, and blocks that
// are shorter than their header claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/graph.h"
#include "test_support.h"

namespace {

class ImageBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphicsInProcess();
        ASSERT_EQ(GraphResult(), grOk);
    }
    // A page of varied colours, so that every plane carries something.
    static void PaintNoise() {
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y),
                         static_cast<int16_t>((x * 7 + y * 13 + (x * y) % 5) & 15));
    }
};

TEST_F(ImageBlockTest, SizesOfTheBlocksTheProgramUses) {
    struct Case {
        int W, H;
        uint16_t Size;
    };
    const Case cases[] =
        {
            {1, 1, 10},        {8, 1, 10},        {9, 1, 14},
            {20, 16, 198},     {401, 241, 49170}, {249, 81, 10374},
            {317, 141, 22566}, {8, 16382, 65534},  // the largest block that still fits 16 bits
            {8, 16383, 0},                         // 65,538 bytes: too large
            {640, 350, 0},
        };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageSize(10, 10, static_cast<int16_t>(10 + c.W - 1),
                            static_cast<int16_t>(10 + c.H - 1)),
                  c.Size)
            << c.W << " x " << c.H;
        // Corners in the other order measure the same.
        EXPECT_EQ(ImageSize(static_cast<int16_t>(10 + c.W - 1), static_cast<int16_t>(10 + c.H - 1),
                            10, 10),
                  c.Size);
    }
}

TEST_F(ImageBlockTest, OnePixelOfColourNineSetsPlanesThreeAndZero) {
    PutPixel(100, 50, 9);
    ImageBlock block(ImageSize(100, 50, 100, 50), 0xEE);
    ASSERT_EQ(block.size(), 10u);
    GetImage(100, 50, 100, 50, block);
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0x80, 0x00, 0x00, 0x80, 0xEE, 0xEE};
    EXPECT_EQ(block, expected);  // the two spare bytes are not written
}

TEST_F(ImageBlockTest, StripsOfWidthsEightAndNine) {
    // Row of width 9: colours 1, 2, 4, 8, 0, 0, 0, 0, 15.
    const int16_t colors[9] = {1, 2, 4, 8, 0, 0, 0, 0, 15};
    for (int16_t i = 0; i < 9; ++i) PutPixel(static_cast<int16_t>(300 + i), 200, colors[i]);

    ImageBlock nine(ImageSize(300, 200, 308, 200), 0);
    GetImage(300, 200, 308, 200, nine);
    const std::vector<uint8_t> nineExpected = {8,    0,    0,    0,    0x10, 0x80, 0x20,
                                               0x80, 0x40, 0x80, 0x80, 0x80, 0,    0};
    EXPECT_EQ(nine, nineExpected);  // seven zero bits close every strip

    ImageBlock eight(ImageSize(300, 200, 307, 200), 0);
    GetImage(300, 200, 307, 200, eight);
    const std::vector<uint8_t> eightExpected = {7, 0, 0, 0, 0x10, 0x20, 0x40, 0x80, 0, 0};
    EXPECT_EQ(eight, eightExpected);
}

TEST_F(ImageBlockTest, CanvasBlockIsTheSameFromEitherCorner) {
    PaintNoise();
    ImageBlock a(ImageSize(208, 25, 608, 265));
    ImageBlock b(ImageSize(608, 265, 208, 25));
    ASSERT_EQ(a.size(), 49170u);
    GetImage(208, 25, 608, 265, a);
    GetImage(608, 265, 208, 25, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0] | (a[1] << 8), 400);
    EXPECT_EQ(a[2] | (a[3] << 8), 240);
    // The last byte of every canvas strip holds one pixel, in bit 7.
    for (size_t strip = 0; strip < 4 * 241; ++strip) EXPECT_EQ(a[4 + strip * 51 + 50] & 0x7F, 0);
}

TEST_F(ImageBlockTest, PutImageReplacesExactlyItsRectangle) {
    PaintNoise();
    const std::vector<uint8_t> before(PagePixels(0), PagePixels(0) + ScreenWidth * ScreenHeight);
    ImageBlock block(ImageSize(10, 20, 29, 35));  // an icon-sized block, 20 x 16
    ASSERT_EQ(block.size(), 198u);
    GetImage(10, 20, 29, 35, block);

    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 639, 349);
    SetFillStyle(SolidFill, 6);
    Bar(100, 100, 200, 200);
    PutImage(150, 120, block, CopyPut);
    for (int y = 95; y < 205; ++y) {
        for (int x = 95; x < 205; ++x) {
            const bool inside = x >= 150 && x < 170 && y >= 120 && y < 136;
            const int expected = inside ? before[(y - 100) * ScreenWidth + (x - 140)]
                                 : (x >= 100 && x <= 200 && y >= 100 && y <= 200) ? 6
                                                                                  : 0;
            ASSERT_EQ(GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), expected)
                << x << "," << y;
        }
    }
}

TEST_F(ImageBlockTest, BlocksFollowTheViewport) {
    PutPixel(208, 25, 13);
    SetViewPort(208, 25, 608, 265, true);
    ImageBlock block(ImageSize(0, 0, 0, 0));
    GetImage(0, 0, 0, 0, block);
    EXPECT_EQ(block[4], 0x80);  // plane 3
    EXPECT_EQ(block[7], 0x80);  // plane 0
    PutImage(1, 0, block, CopyPut);
    SetViewPort(0, 0, 639, 349, true);
    EXPECT_EQ(GetPixel(209, 25), 13);
}

TEST_F(ImageBlockTest, ShortBlocksAreNeverReadOrWrittenPastTheirEnd) {
    PaintNoise();
    ImageBlock full(ImageSize(208, 25, 608, 265));
    GetImage(208, 25, 608, 265, full);

    // A header that claims the whole canvas, with two and a half rows behind it: the two whole
    // rows are drawn, nothing else. The vector holds exactly its bytes, so the sanitizer sees
    // any read beyond them.
    ImageBlock cut(full.begin(), full.begin() + 4 + 204 * 2 + 100);
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 639, 349);
    PutImage(208, 25, cut, CopyPut);
    ImageBlock back(full.size(), 0);
    GetImage(208, 25, 608, 265, back);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 4 + 204 * 2, full.begin()));
    EXPECT_TRUE(
        std::all_of(back.begin() + 4 + 204 * 2, back.end() - 2, [](uint8_t b) { return b == 0; }));

    // Blocks too short for a header put nothing.
    const uint32_t version = PageVersion(0);
    PutImage(10, 10, ImageBlock{1, 2, 3}, CopyPut);
    PutImage(10, 10, ImageBlock{}, CopyPut);
    EXPECT_EQ(PageVersion(0), version);

    // GetImage fills a short buffer only as far as it goes.
    ImageBlock small(50, 0);
    GetImage(208, 25, 608, 265, small);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), full.begin()));
    ImageBlock empty;
    GetImage(208, 25, 608, 265, empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(ImageBlockTest, PutImageClipsToTheScreen) {
    SetFillStyle(SolidFill, 12);
    Bar(0, 0, 19, 15);
    ImageBlock block(ImageSize(0, 0, 19, 15));
    GetImage(0, 0, 19, 15, block);
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 19, 15);
    PutImage(630, 340, block, CopyPut);
    PutImage(-10, -5, block, CopyPut);
    EXPECT_EQ(GetPixel(639, 349), 12);
    EXPECT_EQ(GetPixel(630, 339), 0);
    EXPECT_EQ(GetPixel(9, 10), 12);
    EXPECT_EQ(GetPixel(10, 10), 0);
}

TEST_F(ImageBlockTest, RectanglesReachingOffTheScreenReadAsColourZero) {
    SetFillStyle(SolidFill, 15);
    Bar(0, 0, 639, 349);
    ImageBlock block(ImageSize(-4, -1, 3, 0));  // 8 x 2, half of it left of the screen
    GetImage(3, 0, -4, -1, block);
    const std::vector<uint8_t> expected = {7, 0, 1, 0, 0, 0, 0, 0, 0x0F, 0x0F, 0x0F, 0x0F, 0, 0};
    EXPECT_EQ(block, expected);
    // The whole 16-bit plane: far too large for a block, and nothing is touched.
    EXPECT_EQ(ImageSize(-32768, -32768, 32767, 32767), 0);
    ImageBlock none;
    GetImage(-32768, -32768, 32767, 32767, none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
