// PNG pictures of pages: what is written reads back as the same colours, scaled as asked, and a
// failed write leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gfx/graph.h"
#include "platform/png.h"
#include "test_support.h"

namespace {

TEST(PngTest, APageReadsBackInTheEgaPalette) {
    StartGraphicsInProcess();
    ASSERT_EQ(GraphResult(), grOk);
    // Sixteen bars of 40 columns fill the 640, so each palette entry appears in the picture.
    for (int16_t c = 0; c < 16; ++c) {
        SetFillStyle(SolidFill, c);
        Bar(static_cast<int16_t>(c * 40), 0, static_cast<int16_t>(c * 40 + 39), 349);
    }
    // One odd pixel inside the bar of colour 0 pins down the exact position, which wide bars alone
    // would not.
    PutPixel(5, 7, 14);

    const std::string dir = MakeTempDir();
    for (int scale : {1, 2}) {
        const std::string path = dir + "/page" + std::to_string(scale) + ".png";
        ASSERT_TRUE(WriteIndexedPng(path, PagePixels(0), ScreenWidth, ScreenHeight, scale));
        const PngPicture picture = ReadPng(path);
        ASSERT_TRUE(picture.Ok);
        ASSERT_EQ(picture.Width, ScreenWidth * scale);
        ASSERT_EQ(picture.Height, ScreenHeight * scale);
        for (int y = 0; y < picture.Height; y += 7) {
            for (int x = 0; x < picture.Width; x += 3) {
                const int index =
                    GetPixel(static_cast<int16_t>(x / scale), static_cast<int16_t>(y / scale));
                const uint8_t* rgb = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
                ASSERT_EQ(rgb[0], EgaPalette[index][0]) << x << "," << y;
                ASSERT_EQ(rgb[1], EgaPalette[index][1]);
                ASSERT_EQ(rgb[2], EgaPalette[index][2]);
            }
        }
        // The steps of 3 above miss this pixel, at x = 5 in one picture and x = 10 and 11 in the
        // other, so it is checked by itself. Colour 14 must read back as FF FF 55.
        const uint8_t* lone =
            &picture.Rgb[(static_cast<size_t>(7 * scale) * picture.Width + 5 * scale) * 3];
        EXPECT_EQ(lone[0], 0xFF);
        EXPECT_EQ(lone[1], 0xFF);
        EXPECT_EQ(lone[2], 0x55);
    }
    // Nothing but the two pictures is left in the folder: the temporary names are gone.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2);
    std::filesystem::remove_all(dir);
}

TEST(PngTest, AFailedWriteLeavesNoFile) {
    const std::string dir = MakeTempDir();
    const uint8_t pixels[4] = {1, 2, 3, 4};
    // The folder does not exist, and the write must fail without creating it. The next two calls
    // fail on a zero width and on null pixels.
    EXPECT_FALSE(WriteIndexedPng(dir + "/missing/page.png", pixels, 2, 2));
    EXPECT_FALSE(WriteIndexedPng(dir + "/bad.png", pixels, 0, 2));
    EXPECT_FALSE(WriteIndexedPng(dir + "/bad.png", nullptr, 2, 2));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // An existing picture is replaced whole.
    EXPECT_TRUE(WriteIndexedPng(dir + "/p.png", pixels, 2, 2));
    EXPECT_TRUE(WriteIndexedPng(dir + "/p.png", pixels, 1, 1));
    // The first picture was 2 wide, so a width of 1 shows that the second write took its place.
    EXPECT_EQ(ReadPng(dir + "/p.png").Width, 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
