// The sirds command's animated GIFs, read back with giflib: every frame is the stereogram sirds
// makes of its input (the same dots unless --fresh-dots), at the first frame's size, shown for
// --delay and looping forever. (Their refusals are in the table of render_sirds_test.cpp.)
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "render/cli/command_line.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

void WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 bool grey = false) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
}

// A grey depth picture: a disc of grey 200 at column cx on a floor of grey 40, each pixel
// `scale` x `scale`.
void WriteDisc(const std::string& path, int cx, int scale = 1) {
    const int w = 180 * scale, h = 90 * scale;
    std::vector<uint8_t> grey(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x / scale - cx, dy = y / scale - 45;
            grey[static_cast<size_t>(y) * w + x] = dx * dx + dy * dy < 900 ? 200 : 40;
        }
    WriteRgbPng(path, w, h, grey, true);
}

// An animated GIF as giflib reads it.
struct GifRead {
    bool Ok = false;
    int Width = 0, Height = 0;
    int GlobalColors = 0;
    bool LoopsForever = false;
    std::vector<int> Delays;                // hundredths, each frame
    std::vector<std::vector<uint8_t>> Rgb;  // each frame, 3 bytes a pixel
    std::vector<bool> WholeFrame;           // each frame covers the whole picture at (0, 0)
};

bool IsLoopForever(const ExtensionBlock* blocks, int count) {
    for (int i = 0; i + 1 < count; ++i) {
        if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
            std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& sub = blocks[i + 1];
            return sub.Function == CONTINUE_EXT_FUNC_CODE && sub.ByteCount == 3 &&
                   sub.Bytes[0] == 1 && sub.Bytes[1] == 0 && sub.Bytes[2] == 0;
        }
    }
    return false;
}

GifRead ReadGif(const std::string& path) {
    GifRead read;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return read;
    if (DGifSlurp(gif) == GIF_OK && gif->SColorMap != nullptr) {
        read.Ok = true;
        read.Width = gif->SWidth;
        read.Height = gif->SHeight;
        read.GlobalColors = gif->SColorMap->ColorCount;
        read.LoopsForever = IsLoopForever(gif->ExtensionBlocks, gif->ExtensionBlockCount);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            read.LoopsForever = read.LoopsForever ||
                                IsLoopForever(image.ExtensionBlocks, image.ExtensionBlockCount);
            GraphicsControlBlock control{};
            read.Delays.push_back(
                DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime : -1);
            const GifImageDesc& d = image.ImageDesc;
            read.WholeFrame.push_back(d.Left == 0 && d.Top == 0 && d.Width == gif->SWidth &&
                                      d.Height == gif->SHeight && !d.Interlace);
            const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
            std::vector<uint8_t> rgb;
            for (int p = 0; p < d.Width * d.Height; ++p) {
                const GifColorType c = map->Colors[image.RasterBits[p] % map->ColorCount];
                rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
            }
            read.Rgb.push_back(rgb);
        }
    }
    DGifCloseFile(gif, &error);
    return read;
}

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RenderAnimation : testing::Test {
    std::string Dir = MakeTempDir();
    std::string D = Dir + "/";
    void SetUp() override {
        WriteDisc(D + "left.png", 50);
        WriteDisc(D + "right.png", 130);
        WriteDisc(D + "right2x.png", 130, 2);
        // A tile of 4 x 3 colours, and one of 1200 (a gradient).
        for (const bool many : {false, true}) {
            const int w = many ? 40 : 12, h = many ? 30 : 10;
            std::vector<uint8_t> rgb;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    rgb.insert(rgb.end(), {static_cast<uint8_t>(many ? x * 6 : x / 3 * 60),
                                           static_cast<uint8_t>(many ? y * 8 : y / 4 * 90), 150});
            WriteRgbPng(D + (many ? "many.png" : "few.png"), w, h, rgb);
        }
    }
    void TearDown() override { RemoveTree(Dir); }
};

}  // namespace

// Each frame is exactly the picture sirds writes of its input with the frame's seed (the seed
// itself, or seed + frame with --fresh-dots), with any option; so by default two frames of one
// input are the same dots and only the shape moves. A tile of more than 256 colours comes out
// reduced, each pixel near the true colour.
TEST_F(RenderAnimation, FramesAreTheStereogramsOfTheirInputs) {
    const std::vector<std::string> inputs = {D + "left.png", D + "right.png", D + "left.png"};
    const struct {
        std::vector<std::string> Options;
        bool Fresh;
        int MaxError;  // in any channel, against the PNG
    } cases[] = {
        {{}, false, 0},
        {{"--fresh-dots"}, true, 0},
        {{"--colors", "256", "--oversample", "1", "--cross-eyed"}, false, 0},
        {{"--colors", "3", "--fresh-dots", "--no-guide", "--width", "150"}, true, 0},
        {{"--pattern", D + "few.png"}, false, 0},
        {{"--pattern", D + "many.png", "--dpi", "80"}, false, 12},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& o : c.Options) line += " " + o;
        SCOPED_TRACE(line);
        ASSERT_EQ(
            RunRender(Plus(Plus({"sirds"}, inputs),
                           Plus({D + "out.gif", "--seed", "7", "--delay", "250"}, c.Options))),
            0);
        const GifRead gif = ReadGif(D + "out.gif");
        ASSERT_TRUE(gif.Ok);
        ASSERT_EQ(gif.Rgb.size(), 3u);
        EXPECT_TRUE(gif.LoopsForever);
        EXPECT_LE(gif.GlobalColors, 256);
        EXPECT_EQ(gif.Delays, std::vector<int>(3, 25));
        EXPECT_EQ(gif.WholeFrame, std::vector<bool>(3, true));
        EXPECT_EQ(gif.Rgb[0] == gif.Rgb[2], !c.Fresh);
        std::vector<std::string> pictureOptions = c.Options;  // --fresh-dots is the seed's
        std::erase(pictureOptions, "--fresh-dots");
        for (size_t i = 0; i < inputs.size(); ++i) {
            const std::string seed = std::to_string(7 + (c.Fresh ? i : 0));
            ASSERT_EQ(RunRender(Plus({"sirds", inputs[i], D + "frame.png", "--seed", seed},
                                     pictureOptions)),
                      0);
            const PngPicture png = ReadPng(D + "frame.png");
            ASSERT_EQ(gif.Width, png.Width);
            ASSERT_EQ(gif.Height, png.Height);
            int worst = 0;
            for (size_t p = 0; p < png.Rgb.size(); ++p) {
                worst = std::max(worst, std::abs(gif.Rgb[i][p] - png.Rgb[p]));
            }
            EXPECT_LE(worst, c.MaxError) << "frame " << i;
            if (c.MaxError == 0) {
                EXPECT_EQ(gif.Rgb[i], png.Rgb) << "frame " << i;
            }
        }
    }
}

// The frames take the first input's size: a later input twice as large is scaled to it, as
// --width scales it. One input makes a GIF of one frame, shown 100 ms by default; "-" with
// several inputs is a GIF on standard output, the bytes of the file.
TEST_F(RenderAnimation, FramesTakeTheFirstInputsSize) {
    ASSERT_EQ(RunRender({"sirds", D + "left.png", D + "right2x.png", D + "out.gif", "--seed", "2"}),
              0);
    const GifRead gif = ReadGif(D + "out.gif");
    ASSERT_EQ(gif.Rgb.size(), 2u);
    ASSERT_EQ(
        RunRender({"sirds", D + "right2x.png", D + "scaled.png", "--seed", "2", "--width", "180"}),
        0);
    const PngPicture scaled = ReadPng(D + "scaled.png");
    EXPECT_EQ(gif.Width, 180);
    EXPECT_EQ(gif.Height, scaled.Height);
    EXPECT_EQ(gif.Rgb[1], scaled.Rgb);
    EXPECT_EQ(gif.Delays, std::vector<int>(2, 10));

    ASSERT_EQ(RunRender({"sirds", D + "left.png", D + "one.GIF", "--seed", "2"}), 0);
    const GifRead one = ReadGif(D + "one.GIF");
    ASSERT_EQ(one.Rgb.size(), 1u);
    EXPECT_EQ(one.Rgb[0], gif.Rgb[0]);

    std::string piped = RenderBin();
    piped = "'" + piped + "' sirds '" + D + "left.png' '" + D + "right2x.png' - --seed 2 | cat >'" +
            D + "piped.gif'";
    ASSERT_EQ(RunBash(piped), 0);
    EXPECT_EQ(ReadFileBytes(D + "piped.gif"), ReadFileBytes(D + "out.gif"));
}

// An animation of more inputs than the process may hold open at once: each file is checked and
// closed, then opened again as its frame comes, so 1,030 frames go through under a limit of 1,024
// open files; standard input still goes in among them.
TEST_F(RenderAnimation, AnyNumberOfFramesHoldsOneFileOpenAtATime) {
    std::vector<uint8_t> grey(16 * 12, 0);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 7);
    WriteRgbPng(D + "small.png", 16, 12, [&] {
        std::vector<uint8_t> rgb;
        for (uint8_t g : grey) rgb.insert(rgb.end(), {g, g, g});
        return rgb;
    }());
    std::string inputs;
    for (int i = 0; i < 1030; ++i) inputs += i == 500 ? " -" : " small.png";
    const std::string err = D + "err";
    EXPECT_EQ(RunBash("cd '" + Dir + "' && ulimit -n 1024 && '" + RenderBin() + "' sirds" + inputs +
                      " many.gif --seed 3 --oversample 1 < small.png 2>'" + err + "'"),
              0)
        << ReadText(err);
    const GifRead gif = ReadGif(D + "many.gif");
    ASSERT_TRUE(gif.Ok);
    EXPECT_EQ(gif.Rgb.size(), 1030u);
    EXPECT_EQ(gif.Rgb.front(), gif.Rgb.back());
    EXPECT_EQ(gif.Rgb[500], gif.Rgb[0]) << "the frame of standard input is the file's";
}
