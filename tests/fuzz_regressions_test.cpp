// Inputs the fuzz targets found, each with the fault it showed, kept so that the fault stays
// mended.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/render.h"
#include "render/sources/picture_reader.h"
#include "render/sources/png_reader.h"
#include "test_support.h"

// The allocator of the sanitized build reports every allocation to a hook; outside it the
// symbol is absent and the check that needs it is skipped.
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));

static bool Watching = false;
static size_t LargestAllocation = 0;

static void NoteAllocation(const volatile void*, size_t size) {
    if (Watching && size > LargestAllocation) LargestAllocation = size;
}

static void NoteFree(const volatile void*) {}

// fuzz_depth_png: a 101-byte picture whose sPLT chunk declares 2,130,706,432 bytes. The reader
// reserved the whole length before finding the file ended, 2 GB for a file of a hundred bytes;
// it now skips every chunk that cannot change the pixels without holding it.
TEST(FuzzDepthPng, HugeDeclaredChunkReservesNothing) {
    if (__sanitizer_install_malloc_and_free_hooks == nullptr)
        GTEST_SKIP() << "needs the sanitized build's allocation hooks";
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    ASSERT_TRUE(installed);
    const std::vector<uint8_t> input = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0xc8, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0xbe,
        0xd4, 0xbe, 0x3e, 0x7f, 0x00, 0x00, 0x00, 0x73, 0x50, 0x4c, 0x54, 0x54, 0x08, 0x99, 0x63,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x64, 0x50, 0x1d, 0x1e,
        0x00, 0x00, 0x3e, 0x70, 0x48, 0x59, 0x73, 0x63, 0x1c, 0xc5, 0x0d, 0xa9, 0x62, 0xbf, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const TempDir scratch;
    const std::string& dir = scratch.Path;
    const std::string path = dir + "/huge-chunk.png";
    WriteFileBytes(path, input);

    GreyPicture picture;
    LargestAllocation = 0;
    Watching = true;
    const Outcome failed = ReadGreyPicture(path, picture);
    Watching = false;
    ASSERT_TRUE(failed);
    const std::string error = FailureMessage(*failed);
    EXPECT_EQ(picture.Width, 0);
    EXPECT_TRUE(picture.Pixels.empty());
    EXPECT_NE(error.find("not a readable PNG picture"), std::string::npos) << error;
    // libpng's own state is some tens of kilobytes; the picture itself is 200 x 1.
    EXPECT_LT(LargestAllocation, 1u << 20);
}

// The chunks skipped since then: a grey picture with a transparent grey, a gamma, significant
// bits and a text chunk reads with the transparency still laid over black and the rest ignored.
TEST(FuzzDepthPng, SkippedChunksLeaveTransparencyAndPixels) {
    const TempDir scratch;
    const std::string& dir = scratch.Path;
    const std::string path = dir + "/chunks.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    uint8_t row[3] = {200, 100, 255};
    png_bytep rows[1] = {row};
    png_color_16 transparent{};
    transparent.gray = 200;
    png_color_8 bits{};
    bits.gray = 5;
    char key[] = "Comment", text[] = "depth";
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = key;
    comment.text = text;
    volatile bool written = false;  // set between setjmp and a possible longjmp
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, 3, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_tRNS(png, info, nullptr, 0, &transparent);
        png_set_gAMA(png, info, 0.2);
        png_set_sBIT(png, info, &bits);
        png_set_text(png, info, &comment, 1);
        png_write_info(png, info);
        png_write_image(png, rows);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_TRUE(written);

    GreyPicture picture;
    const Outcome failed = ReadGreyPicture(path, picture);
    ASSERT_FALSE(failed) << FailureMessage(*failed);
    EXPECT_EQ(picture.Width, 3);
    EXPECT_EQ(picture.Height, 1);
    EXPECT_EQ(picture.Pixels, (std::vector<uint8_t>{0, 100, 255}));
}
