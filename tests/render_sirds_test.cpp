// The companion's engine commands: sirds of a drawing file (as the screen shows it) and of a depth
// picture, the same bytes for a seed on any number of threads, decode of our own staircase, the
// refusals, and standard input and output.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "files/drawing_file.h"
#include "gfx/graph.h"
#include "gfx/stroked_font.h"
#include "render/cli/command_line.h"
#include "render/cli/option_table.h"
#include "render/commands/text.h"
#include "render/faithful/faithful.h"
#include "render/pipeline/decode_stream.h"
#include "render/pipeline/sirds_stream.h"
#include "render/render.h"
#include "render/sources/depth_input.h"
#include "render/sources/depth_source.h"
#include "render/sources/texture_tile.h"
#include "sirds/sirds.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Writes an 8-bit grey PNG.
void WriteGreyPng(const std::string& path, int width, int height,
                  const std::vector<uint8_t>& grey) {
    WriteTestPng(path, width, height, TestPng{}, grey);
}

// Writes an 8-bit RGB PNG, three bytes a pixel.
void WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    WriteTestPng(path, width, height, TestPng{PNG_COLOR_TYPE_RGB, 8, false, {}}, rgb);
}

// A texture tile: 12 x 10 pixels in 4 x 3 colours, or 40 x 30 in 1200 different ones.
std::vector<uint8_t> TileRgb(int width, int height, bool many) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(many ? x * 6 : x / 3 * 60);
            p[1] = static_cast<uint8_t>(many ? y * 8 : y / 4 * 90);
            p[2] = 150;
        }
    return rgb;
}

// The PNG's colour type, from its header: 3 a palette, 2 RGB.
int PngColorType(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return bytes.size() > 25 ? bytes[25] : -1;
}

// A PNG read back as 8-bit grey (the decoder's output is grey already, so nothing is converted).
std::vector<uint8_t> ReadGrey(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return grey;
}



struct RenderSirds : testing::Test {
    std::string Dir = MakeTempDir();
    std::string D = Dir + "/";
    void SetUp() override {
        ASSERT_TRUE(OpenRenderGraphics());
        ASSERT_TRUE(WriteDrawingFile(D + "drawing.sav", CanvasToBlock(BandsDrawing())));
        std::vector<uint8_t> grey(300 * 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x) grey[y * 300 + x] = static_cast<uint8_t>(x * 255 / 299);
        WriteGreyPng(D + "ramp.png", 300, 120, grey);
        WriteGreyPng(D + "hills.png", HillsWidth, HillsHeight, Hills());
        WriteTestPng(D + "hills-interlaced.png", HillsWidth, HillsHeight,
                     {PNG_COLOR_TYPE_GRAY, 8, true, {}}, Hills());
    }
    // A depth picture that changes along its rows and down its columns.
    static constexpr int HillsWidth = 230, HillsHeight = 170;
    static std::vector<uint8_t> Hills() {
        std::vector<uint8_t> grey(HillsWidth * HillsHeight);
        for (int y = 0; y < HillsHeight; ++y)
            for (int x = 0; x < HillsWidth; ++x)
                grey[y * HillsWidth + x] = static_cast<uint8_t>((x / 23 * 40 + y * 3) % 256);
        return grey;
    }
};

}  // namespace

// A drawing is shown as the screen shows it, at 4:3: 401 columns and round(241 x 480 / 350) =
// 331 rows, canvas row floor((2y + 1) x 241 / 662) in row y, its colours at DrawingColorDepth. The
// written picture is exactly the engine's stereogram of that depth, under the guide rows.
TEST_F(RenderSirds, DrawingIsShownAtTheScreensShape) {
    EXPECT_EQ(DrawingColorDepth(0), 0.0f);
    EXPECT_EQ(DrawingColorDepth(15), 0.125f);
    EXPECT_EQ(DrawingColorDepth(12), 0.5f);
    EXPECT_EQ(DrawingColorDepth(8), 1.0f);
    EXPECT_EQ(DrawingColorDepth(3), 1.0f);

    const struct {
        std::vector<std::string> Options;
        int Width, Rows;  // the picture below the guide rows
        bool Guide;
    } cases[] = {
        {{}, 401, 331, true},
        {{"--no-guide"}, 401, 331, false},
        {{"--width", "802", "--oversample", "3", "--colors", "7"}, 802, 661, true},
        {{"--width", "301", "--colors", "4", "--threads", "3"}, 301, 248, true},  // 2 bits a pixel
        {{"--width-in", "2", "--dpi", "150", "--cross-eyed", "--invert"}, 300, 247, true},
    };
    const CanvasPixels canvas = BandsDrawing();
    for (const auto& c : cases) {
        std::vector<std::string> args = {"sirds", D + "drawing.sav", D + "out.png", "--seed", "11"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        std::string err;
        ASSERT_EQ(RunRender(args, &err), 0) << err;
        RenderOptions options;
        for (size_t i = 0; i < c.Options.size(); ++i) {
            const OptionRow* row = FindOption(SirdsCommand, c.Options[i]);
            ASSERT_NE(row, nullptr) << c.Options[i];
            const bool flag = row->Kind == OptionKind::Flag;
            ASSERT_FALSE(TakeOption(*row, flag ? "" : c.Options[i + 1], options));
            if (!flag) ++i;
        }
        SirdsSettings settings = options.Engine.Settings;
        settings.Seed = 11;
        const int guide = SirdsGuideRows(settings);
        EXPECT_EQ(guide > 0, c.Guide);
        EXPECT_EQ(SirdsPictureRows(401, 241, c.Width, 480.0 / 350), c.Rows);

        std::vector<float> depth(static_cast<size_t>(c.Width) * c.Rows);
        for (int y = 0; y < c.Rows; ++y) {
            const int row = (2 * y + 1) * CanvasRows / (2 * c.Rows);
            for (int x = 0; x < c.Width; ++x) {
                const int column = (2 * x + 1) * CanvasColumns / (2 * c.Width);
                depth[static_cast<size_t>(y) * c.Width + x] =
                    DrawingColorDepth(canvas[static_cast<size_t>(row) * CanvasColumns + column]);
            }
        }
        std::vector<uint8_t> want(depth.size());
        ASSERT_EQ(RenderSirdsRows(settings, depth.data(), c.Width, c.Rows, 0, want.data(), 1),
                  SirdsError::None);
        int width = 0, height = 0;
        const std::vector<int> got = ReadEngineIndices(D + "out.png", settings.Colors, width, height);
        ASSERT_EQ(width, c.Width);
        ASSERT_EQ(height, guide + c.Rows);
        std::vector<uint8_t> guideRow(static_cast<size_t>(width));
        for (int y = 0; y < guide; ++y) {
            RenderSirdsGuideRow(settings, width, y, guideRow.data());
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(got[static_cast<size_t>(y) * width + x], guideRow[x]) << x << "," << y;
        }
        for (int y = 0; y < c.Rows; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(got[static_cast<size_t>(guide + y) * width + x],
                          want[static_cast<size_t>(y) * width + x])
                    << x << "," << y;
    }
}

// A depth PNG is taken at its own size (square pixels), or scaled to --width with its aspect
// kept, each pixel taking the grey under its middle; brighter is nearer. Its rows are read as
// they are needed, a block of rows at a time, and rows repeat or are passed over as the scale
// asks; an interlaced picture gives the same.
TEST_F(RenderSirds, DepthPictureIsTakenAtItsOwnShape) {
    std::vector<uint8_t> ramp(300 * 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x) ramp[y * 300 + x] = static_cast<uint8_t>(x * 255 / 299);
    const std::vector<uint8_t> hills = Hills();
    const struct {
        const char* Input;
        std::vector<std::string> Options;
        int Width, Oversample;
    } cases[] = {
        {"ramp.png", {}, 300, 4},
        {"ramp.png", {"--width", "450"}, 450, 4},
        {"ramp.png", {"--width", "100", "--oversample", "1"}, 100, 1},
        {"hills.png", {"--threads", "3"}, HillsWidth, 4},
        {"hills.png", {"--width", "500"}, 500, 4},
        {"hills.png", {"--width", "97", "--oversample", "1"}, 97, 1},
        {"hills-interlaced.png", {"--width", "300", "--threads", "2"}, 300, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Input) + " at " + std::to_string(c.Width));
        std::vector<std::string> args = {"sirds",  D + c.Input, D + "out.png",
                                         "--seed", "5",         "--no-guide"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        ASSERT_EQ(RunRender(args), 0);
        const bool isRamp = c.Input[0] == 'r';
        const int sourceWidth = isRamp ? 300 : HillsWidth,
                  sourceHeight = isRamp ? 120 : HillsHeight;
        const std::vector<uint8_t>& grey = isRamp ? ramp : hills;
        const int rows = SirdsPictureRows(sourceWidth, sourceHeight, c.Width, 1.0);
        SirdsSettings settings;
        settings.Seed = 5;
        settings.Oversample = c.Oversample;
        std::vector<uint16_t> values(static_cast<size_t>(c.Width) * rows);
        for (int y = 0; y < rows; ++y) {
            const int row = (2 * y + 1) * sourceHeight / (2 * rows);
            for (int x = 0; x < c.Width; ++x) {
                const int column = (2 * x + 1) * sourceWidth / (2 * c.Width);
                values[static_cast<size_t>(y) * c.Width + x] =
                    static_cast<uint16_t>(grey[row * sourceWidth + column] * 257);
            }
        }
        std::vector<float> depth(values.size());
        SirdsDepthFrom16(values.data(), static_cast<int>(values.size()), depth.data());
        std::vector<uint8_t> want(depth.size());
        ASSERT_EQ(RenderSirdsRows(settings, depth.data(), c.Width, rows, 0, want.data(), 1),
                  SirdsError::None);
        int width = 0, height = 0;
        const std::vector<int> got = ReadEngineIndices(D + "out.png", 2, width, height);
        ASSERT_EQ(width, c.Width);
        ASSERT_EQ(height, rows);
        for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "pixel " << i;
    }
}

// A 16-bit depth picture keeps its fine steps: grey v is depth v / 65535, not rounded to 8 bits.
TEST_F(RenderSirds, SixteenBitDepthKeepsItsFineSteps) {
    constexpr int W = 600, H = 30;
    std::vector<uint16_t> values(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) values[y * W + x] = static_cast<uint16_t>(x * 109 + y);
    {
        FILE* file = std::fopen((D + "deep.png").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::vector<uint8_t> row(static_cast<size_t>(W) * 2);
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_IHDR(png, info, W, H, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {  // big-endian, as PNG stores 16 bits
                    row[2 * x] = static_cast<uint8_t>(values[y * W + x] >> 8);
                    row[2 * x + 1] = static_cast<uint8_t>(values[y * W + x] & 0xFF);
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
        } else {
            ADD_FAILURE() << "libpng refused to write the 16-bit picture";
        }
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
    ASSERT_EQ(RunRender({"sirds", D + "deep.png", D + "out.png", "--seed", "8", "--no-guide",
                         "--oversample", "16"}),
              0);
    SirdsSettings settings;
    settings.Seed = 8;
    settings.Oversample = 16;
    std::vector<float> depth(values.size()), rounded(values.size());
    SirdsDepthFrom16(values.data(), static_cast<int>(values.size()), depth.data());
    for (size_t i = 0; i < values.size(); ++i)
        rounded[i] = static_cast<float>((values[i] + 128) / 257) / 255.0f;
    std::vector<uint8_t> want(values.size()), coarse(values.size());
    ASSERT_EQ(RenderSirdsRows(settings, depth.data(), W, H, 0, want.data(), 1), SirdsError::None);
    ASSERT_EQ(RenderSirdsRows(settings, rounded.data(), W, H, 0, coarse.data(), 1),
              SirdsError::None);
    EXPECT_NE(want, coarse);  // the fine steps do show
    int width = 0, height = 0;
    const std::vector<int> got = ReadEngineIndices(D + "out.png", 2, width, height);
    ASSERT_EQ(width, W);
    ASSERT_EQ(height, H);
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "pixel " << i;
}

// The same seed gives the same bytes, on one thread or eight; another seed other dots.
TEST_F(RenderSirds, SameSeedSameBytesOnAnyNumberOfThreads) {
    for (const char* input : {"drawing.sav", "ramp.png"}) {
        for (const char* colors : {"2", "256"}) {
            SCOPED_TRACE(std::string(input) + " in " + colors + " colours");
            auto render = [&](const std::string& out, const std::string& threads,
                              const std::string& seed) {
                std::vector<std::string> args = {"sirds",     D + input, D + out,
                                                 "--threads", threads,   "--colors",
                                                 colors,      "--seed",  seed};
                EXPECT_EQ(RunRender(args), 0);
                return ReadFileBytes(D + out);
            };
            const std::vector<uint8_t> one = render("one.png", "1", "77");
            EXPECT_FALSE(one.empty());
            EXPECT_EQ(render("eight.png", "8", "77"), one);
            EXPECT_EQ(render("all.png", "0", "77"), one);
            EXPECT_NE(render("other.png", "8", "78"), one);
        }
    }
}

// With --pattern a pixel linked to another takes its colour, and a free pixel at column x of row y
// takes the tile's colour at ((x mod s) stretched onto the tile's width, y mod its height), s the
// background's separation: the picture is exactly that of the engine's sources. A tile of few
// colours keeps a palette (with the guide marks' black and white), one of many is written in RGB;
// the bytes are the same on any number of threads.
TEST_F(RenderSirds, TextureColoursEachPixelFromTheTileThroughItsLinks) {
    for (const bool many : {false, true}) {
        for (const bool guide : {false, true}) {
            SCOPED_TRACE(std::string(many ? "many" : "few") + (guide ? " with" : " without") +
                         " guide marks");
            const int tw = many ? 40 : 12, th = many ? 30 : 10;
            const std::vector<uint8_t> tile = TileRgb(tw, th, many);
            WriteRgbPng(D + "tile.png", tw, th, tile);
            std::vector<std::string> args = {"sirds",     D + "ramp.png", D + "out.png",
                                             "--pattern", D + "tile.png", "--threads",
                                             "1",         "--seed",       "4"};
            if (!guide) args.push_back("--no-guide");
            std::string err;
            ASSERT_EQ(RunRender(args, &err), 0) << err;
            EXPECT_EQ(PngColorType(D + "out.png"), many ? 2 : 3);
            const std::vector<uint8_t> one = ReadFileBytes(D + "out.png");
            args[6] = "8";
            ASSERT_EQ(RunRender(args), 0);
            EXPECT_EQ(ReadFileBytes(D + "out.png"), one);

            SirdsSettings settings;
            settings.GuideMarks = guide;
            const int guideRows = SirdsGuideRows(settings);
            constexpr int W = 300, H = 120;
            std::vector<float> depth(static_cast<size_t>(W) * H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    depth[static_cast<size_t>(y) * W + x] =
                        static_cast<float>(x * 255 / 299) / 255.0f;
            std::vector<int32_t> sources(depth.size());
            ASSERT_EQ(RenderSirdsSourceRows(settings, depth.data(), W, H, 0, sources.data(), 1),
                      SirdsError::None);
            const int s = SirdsTileWidth(settings);
            ASSERT_EQ(s, 125);
            const PngPicture got = ReadPng(D + "out.png");
            ASSERT_TRUE(got.Ok);
            ASSERT_EQ(got.Width, W);
            ASSERT_EQ(got.Height, guideRows + H);
            std::vector<uint8_t> band(W);
            for (int y = 0; y < guideRows; ++y) {
                RenderSirdsGuideRow(settings, W, y, band.data());
                for (int x = 0; x < W; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(got.Rgb[(static_cast<size_t>(y) * W + x) * 3 + k],
                                  band[x] ? 255 : 0)
                            << x << "," << y;
            }
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    const int from = sources[static_cast<size_t>(y) * W + x];
                    const int column = (2 * (from % s) + 1) * tw / (2 * s);
                    const uint8_t* want = &tile[(static_cast<size_t>(y % th) * tw + column) * 3];
                    const uint8_t* pixel =
                        &got.Rgb[(static_cast<size_t>(guideRows + y) * W + x) * 3];
                    ASSERT_TRUE(std::equal(want, want + 3, pixel)) << x << "," << y;
                }
            }
        }
    }
}

// A tile the caller decoded (the web page's pattern, from the browser) is the tile the reader
// makes of a PNG of the same pixels: the same colours over black where it is transparent, the same
// palette in the same order with the guide marks' black and white, none for many colours.
TEST_F(RenderSirds, TileFromDecodedPixelsIsTheTileReadFromAPng) {
    for (const bool many : {false, true}) {
        for (const bool guide : {false, true}) {
            SCOPED_TRACE(std::string(many ? "many" : "few") + (guide ? " with" : " without") +
                         " guide marks");
            const int tw = many ? 40 : 12, th = many ? 30 : 10;
            const std::vector<uint8_t> rgb = TileRgb(tw, th, many);
            std::vector<uint8_t> rgba(static_cast<size_t>(tw) * th * 4);
            for (size_t i = 0; i < rgba.size() / 4; ++i) {
                std::copy_n(&rgb[i * 3], 3, &rgba[i * 4]);
                // Opaque, see-through and half-way pixels.
                rgba[i * 4 + 3] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i % 5 == 1 ? 127 : 255);
            }
            WriteTestPng(D + "tile.png", tw, th, TestPng{PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}},
                         rgba);
            TextureTile read, made;
            ASSERT_FALSE(ReadTextureTile(D + "tile.png", guide, read));
            TextureTileFromRgba(rgba.data(), tw, th, guide, made);
            ASSERT_EQ(made.Width, read.Width);
            ASSERT_EQ(made.Height, read.Height);
            const auto keys = [](const std::vector<PngColor>& colors) {
                std::vector<uint32_t> out;
                for (const PngColor c : colors) out.push_back(ColorKey(c));
                return out;
            };
            EXPECT_EQ(keys(made.Pixels), keys(read.Pixels));
            EXPECT_EQ(keys(made.Colors), keys(read.Colors));
            EXPECT_EQ(made.Index, read.Index);
            EXPECT_EQ(read.Colors.empty(), many);
        }
    }
}

// On a staircase with a texture, the two pixels of every point well inside a tread have one
// colour.
TEST_F(RenderSirds, TextureKeepsTheSymmetricLinksOfAStaircase) {
    constexpr int W = 900, H = 40, Steps = 3, Tread = W / Steps;
    std::vector<uint8_t> stairs(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) stairs[y * W + x] = static_cast<uint8_t>(x / Tread * 127);
    WriteGreyPng(D + "stairs.png", W, H, stairs);
    WriteRgbPng(D + "tile.png", 40, 30, TileRgb(40, 30, true));
    ASSERT_EQ(RunRender({"sirds", D + "stairs.png", D + "out.png", "--pattern", D + "tile.png",
                         "--no-guide", "--oversample", "1"}),
              0);
    const PngPicture got = ReadPng(D + "out.png");
    ASSERT_TRUE(got.Ok);
    ASSERT_EQ(got.Width, W);
    const SirdsSettings settings;
    int checked = 0, differ = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int s = SirdsSeparation(settings, x / Tread * 127 / 255.0);
            const int left = x - s / 2, right = left + s;
            if (left < 0 || right >= W || left / Tread != x / Tread || right / Tread != x / Tread)
                continue;
            ++checked;
            const uint8_t* a = &got.Rgb[(static_cast<size_t>(y) * W + left) * 3];
            const uint8_t* b = &got.Rgb[(static_cast<size_t>(y) * W + right) * 3];
            ASSERT_TRUE(std::equal(a, a + 3, b)) << "row " << y << " x " << x << " s " << s;
            // Neighbours differ often (the tile's 40 columns change about every third pixel of
            // the 125 they are stretched over): the texture is not one colour.
            if (!std::equal(a, a + 3, a + 3)) ++differ;
        }
    }
    EXPECT_GT(checked, W * H / 4);
    EXPECT_GT(differ, checked / 5);
}

// decode of our own stereogram of a staircase recovers each tread's separation: the grey maps
// back onto the separations of the true depths within a pixel over the middle of every tread,
// and the treads come out in their order, nearest whitest.
TEST_F(RenderSirds, DecodeRecoversTheLevelsOfAStaircase) {
    constexpr int W = 1200, H = 60, Steps = 6, Tread = W / Steps;
    std::vector<uint8_t> stairs(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) stairs[y * W + x] = static_cast<uint8_t>(x / Tread * 51);
    WriteGreyPng(D + "stairs.png", W, H, stairs);
    ASSERT_EQ(RunRender({"sirds", D + "stairs.png", D + "stereo.png", "--seed", "9"}), 0);
    ASSERT_EQ(RunRender({"decode", D + "stereo.png", D + "depth.png", "--threads", "3"}), 0);
    int width = 0, height = 0;
    const std::vector<uint8_t> grey = ReadGrey(D + "depth.png", width, height);
    const SirdsSettings settings;
    const int guide = SirdsGuideRows(EngineOptions{}.Settings);
    ASSERT_EQ(width, W);
    ASSERT_EQ(height, H + guide);
    const SirdsDecodeSettings decode = SirdsDecodeSettingsFor(settings);
    ASSERT_EQ(decode.MinSeparation, 100);
    ASSERT_EQ(decode.MaxSeparation, 125);
    double previous = -1;
    for (int step = 0; step < Steps; ++step) {
        const double z = step * 51 / 255.0;
        const double want = SirdsSeparation(settings, z);
        double sum = 0;
        int count = 0, off = 0;
        // Away from the tread's edges by more than a separation, and below the guide rows. The
        // default mixes two whole separations, so the best match of a window at the true one is
        // not perfect, and now and then a window of random dots matches as well at a wrong one:
        // a few pixels in a thousand may decode more than a pixel off.
        for (int x = step * Tread + 40; x < (step + 1) * Tread - 40; ++x) {
            if (x < 130 || x >= W - 130) continue;
            for (int y = guide + 4; y < guide + H - 4; ++y) {
                const double s =
                    decode.MaxSeparation - grey[static_cast<size_t>(y) * W + x] / 255.0 *
                                               (decode.MaxSeparation - decode.MinSeparation);
                off += std::abs(s - want) > 1.0;
                sum += grey[static_cast<size_t>(y) * W + x];
                ++count;
            }
        }
        ASSERT_GT(count, 0) << "step " << step << ": no column of the tread is checked";
        EXPECT_LE(off, count / 200) << "step " << step << ": " << off << " of " << count
                                    << " pixels decoded more than a pixel off";
        EXPECT_GT(sum / count, previous) << "step " << step;
        previous = sum / count;
    }
    // The same bytes on one thread, and separations given by hand change the grey's scale.
    const std::vector<uint8_t> three = ReadFileBytes(D + "depth.png");
    ASSERT_EQ(RunRender({"decode", D + "stereo.png", D + "one.png", "--threads", "1"}), 0);
    EXPECT_EQ(ReadFileBytes(D + "one.png"), three);
    ASSERT_EQ(RunRender({"decode", D + "stereo.png", D + "wide.png", "--min-sep", "90", "--max-sep",
                         "130"}),
              0);
    EXPECT_NE(ReadFileBytes(D + "wide.png"), three);
    // The geometry's options give the same defaults as the engine's.
    ASSERT_EQ(RunRender({"decode", D + "stereo.png", D + "same.png", "--dpi", "100", "--eye-sep",
                         "2.5", "--depth", "0.333"}),
              0);
    EXPECT_EQ(ReadFileBytes(D + "same.png"), three);
}

// The allocator of the sanitized build reports every allocation to a hook; outside it the symbol
// is absent and the check that needs it is skipped.
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));

namespace {

// A netpbm grey picture of width x height, rows top first.
std::vector<uint8_t> PgmBytes(int width, int height, const std::vector<uint8_t>& grey) {
    const std::string header =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), grey.begin(), grey.end());
    return bytes;
}

// A flat plane at each row's separation: the row's own random dots repeated every
// separationOf(y) pixels, so that pixel x matches x + separation exactly.
template <typename Separation>
std::vector<uint8_t> PlaneRows(int width, int height, const Separation& separationOf) {
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
    uint32_t state = 12345;
    std::vector<uint8_t> dots;
    for (int y = 0; y < height; ++y) {
        const int s = separationOf(y);
        dots.resize(static_cast<size_t>(s));
        for (uint8_t& d : dots) {
            state = state * 1664525u + 1013904223u;
            d = (state >> 31) != 0 ? 255 : 0;
        }
        for (int x = 0; x < width; ++x) grey[static_cast<size_t>(y) * width + x] = dots[x % s];
    }
    return grey;
}

std::atomic<bool> WatchingAllocations{false};
std::atomic<size_t> LargestAllocation{0};
void NoteAllocation(const volatile void*, size_t size) {
    if (!WatchingAllocations) return;
    size_t seen = LargestAllocation;
    while (size > seen && !LargestAllocation.compare_exchange_weak(seen, size)) {
    }
}
void NoteFree(const volatile void*) {}

}  // namespace

// decode reads and writes a block of rows at a time, so a picture of more than 16,777,216 pixels
// (here 2000 x 8400, in three bands of depth) decodes whole: every band to its separation, the
// last rows too, and no allocation is anywhere near the picture's size.
TEST_F(RenderSirds, DecodeStreamsAPictureOfMoreThan16MegapixelsInBlocks) {
    constexpr int W = 2000, H = 8400, Band = H / 3;
    static_assert(static_cast<long>(W) * H > 16L * 1024 * 1024);
    const int bandSeparation[3] = {24, 22, 20};  // far, half way, near: grey 0, 128, 255
    const int bandGrey[3] = {0, 128, 255};
    WriteFileBytes(D + "tall.pgm", PgmBytes(W, H, PlaneRows(W, H, [&](int y) {
                                                return bandSeparation[y / Band];
                                            })));
    const bool watch = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                       __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    LargestAllocation = 0;
    WatchingAllocations = watch;
    std::string err;
    const int status = RunRender({"decode", D + "tall.pgm", D + "depth.pgm", "--min-sep", "20",
                                  "--max-sep", "24", "--threads", "4"},
                                 &err);
    WatchingAllocations = false;
    ASSERT_EQ(status, 0) << err;
    if (watch) {
        EXPECT_LT(LargestAllocation.load(), static_cast<size_t>(W) * H / 16);
    }
    const std::vector<uint8_t> out = ReadFileBytes(D + "depth.pgm");
    const std::string header = "P5\n2000 8400\n255\n";
    ASSERT_EQ(out.size(), header.size() + static_cast<size_t>(W) * H);
    ASSERT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(header.size())), header);
    const uint8_t* grey = out.data() + header.size();
    // Within half a pixel of the band's separation (63.75 greys a pixel), away from the bands'
    // edges by more than the window and from the sides by more than a separation.
    for (int band = 0; band < 3; ++band) {
        int wrong = 0;
        for (int y = band * Band + 4; y < (band + 1) * Band - 4; y += 7) {
            for (int x = 25; x < W - 25; ++x) {
                wrong += std::abs(grey[static_cast<size_t>(y) * W + x] - bandGrey[band]) > 31;
            }
        }
        EXPECT_EQ(wrong, 0) << "band " << band;
    }
    // The picture's last row is its band's too.
    for (int x = 25; x < W - 25; ++x) {
        ASSERT_NEAR(grey[static_cast<size_t>(H - 1) * W + x], 255, 31) << "last row, x " << x;
    }
}

// The decoder's pipeline gives the bytes of the engine's decode of the whole picture, on one
// thread and on several (blocks whose edges fall in the windows of the rows on either side), for a
// picture of fewer rows than a block, of one row, and with a window taller than the picture.
TEST_F(RenderSirds, DecodeStreamEqualsTheWholePicturesDecode) {
    struct Case {
        int Width, Height, Threads, Radius;
    };
    for (const Case c : {Case{300, 97, 1, 3}, Case{300, 97, 5, 3}, Case{300, 97, 2, 0},
                         Case{260, 41, 3, 16}, Case{260, 5, 8, 3}, Case{200, 1, 2, 3}}) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) + ", threads " +
                     std::to_string(c.Threads) + ", radius " + std::to_string(c.Radius));
        const std::vector<uint8_t> picture =
            PlaneRows(c.Width, c.Height, [](int y) { return 40 + (y / 9) % 21; });
        WriteFileBytes(D + "in.pgm", PgmBytes(c.Width, c.Height, picture));
        SirdsDecodeSettings decode;
        decode.MinSeparation = 40;
        decode.MaxSeparation = 60;
        decode.WindowRadius = c.Radius;
        std::vector<uint8_t> want(picture.size());
        ASSERT_EQ(DecodeSirdsPicture(decode, picture.data(), c.Width, c.Height, want.data(), 1),
                  SirdsError::None);
        PictureRowReader reader;
        ASSERT_FALSE(BeginPictureRead(reader, D + "in.pgm", PngRowForm::Grey8));
        std::vector<uint8_t> got;
        const Outcome failed =
            StreamDecodedPicture(decode, reader, c.Threads, [&](const uint8_t* row) -> Outcome {
                got.insert(got.end(), row, row + c.Width);
                return std::nullopt;
            });
        ASSERT_FALSE(failed) << FailureMessage(*failed);
        EXPECT_EQ(got, want);
    }
}

// The strokes of text in the triplex font as the text command lays them, in pixel coordinates:
// each stroke from (X0, Y0) to (X1, Y1), a lone point where both ends are one.
struct TextStroke {
    double X0, Y0, X1, Y1;
};
std::vector<TextStroke> TextStrokes(const std::string& text, const TextDepthLayout& layout) {
    const StrokedFont& font = TriplexFontData;
    std::vector<TextStroke> strokes;
    for (size_t i = 0; i < text.size(); ++i) {
        const int index = static_cast<unsigned char>(text[i]) - font.FirstChar;
        if (index < 0 || index >= font.GlyphCount) continue;
        double lastX = 0, lastY = 0;
        for (int k = font.GlyphStart[index]; k < font.GlyphStart[index + 1]; ++k) {
            const StrokePoint& p = font.Points[k];
            const double x = layout.OriginX + (layout.GlyphU[i] + p.X / 16.0) * layout.Scale;
            const double y = layout.OriginY + p.Y / 16.0 * layout.Scale;
            if (p.PenDown) strokes.push_back({lastX, lastY, x, y});
            strokes.push_back({x, y, x, y});
            lastX = x;
            lastY = y;
        }
    }
    return strokes;
}

// The distance from (x, y) to the nearest stroke.
double StrokeDistance(const std::vector<TextStroke>& strokes, double x, double y) {
    double best = 1e300;
    for (const TextStroke& s : strokes) {
        const double dx = s.X1 - s.X0, dy = s.Y1 - s.Y0, length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((x - s.X0) * dx + (y - s.Y0) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - s.X0 - t * dx, y - s.Y0 - t * dy));
    }
    return best;
}

// text draws the triplex font's strokes with a round brush of radius size / 12, white on black: a
// pixel well within the brush of a stroke is white, one well outside it black, and nothing is
// grey; the margin all round is black.
TEST_F(RenderSirds, TextIsTheTriplexStrokesWhiteOnBlack) {
    for (const auto& [text, size] :
         {std::pair<std::string, int>{"HELLO", 40}, std::pair<std::string, int>{"a(g)?", 24}}) {
        SCOPED_TRACE(text);
        std::string err;
        ASSERT_EQ(RunRender({"text", text, D + "text.png", "--size", std::to_string(size)}, &err),
                  0)
            << err;
        int width = 0, height = 0;
        const std::vector<uint8_t> grey = ReadGrey(D + "text.png", width, height);
        const TextDepthLayout layout = LayOutTextDepth(text, size);
        ASSERT_EQ(width, layout.Width);
        ASSERT_EQ(height, layout.Height);
        EXPECT_EQ(layout.Brush, std::round(size / 12.0));
        EXPECT_EQ(layout.Margin, size / 2);
        const std::vector<TextStroke> strokes = TextStrokes(text, layout);
        int white = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t v = grey[static_cast<size_t>(y) * width + x];
                ASSERT_TRUE(v == 0 || v == 255) << x << "," << y;
                if (v == 255) ++white;
                const bool margin = x < layout.Margin || y < layout.Margin ||
                                    x >= width - layout.Margin || y >= height - layout.Margin;
                if (margin) {
                    ASSERT_EQ(v, 0) << "margin " << x << "," << y;
                }
                const double d = StrokeDistance(strokes, x + 0.5, y + 0.5);
                if (d < layout.Brush - 0.5) {
                    ASSERT_EQ(v, 255) << x << "," << y;
                }
                if (d > layout.Brush + 0.5) {
                    ASSERT_EQ(v, 0) << x << "," << y;
                }
            }
        }
        EXPECT_GT(white, width * height / 20);
    }
}

// The picture is the text's box and a margin: longer text is wider, a larger size larger.
TEST_F(RenderSirds, TextPictureGrowsWithTheTextAndTheSize) {
    auto size = [&](const std::vector<std::string>& args) {
        EXPECT_EQ(RunRender(args), 0);
        int width = 0, height = 0;
        ReadGrey(args[2], width, height);
        return std::pair{width, height};
    };
    const auto hello = size({"text", "HELLO", D + "a.png"});
    const auto world = size({"text", "HELLO WORLD", D + "b.png"});
    const auto small = size({"text", "HELLO", D + "c.png", "--size", "60"});
    const TextDepthLayout layout = LayOutTextDepth("HELLO", DefaultTextSize);
    EXPECT_EQ(hello, std::pair(layout.Width, layout.Height));
    EXPECT_GT(world.first, hello.first + 5 * DefaultTextSize / 2);
    EXPECT_EQ(world.second, hello.second);
    EXPECT_LT(small.first, hello.first * 6 / 10);
    EXPECT_LT(small.second, hello.second * 6 / 10);
    // The text is not a file: a text that names the output (here an existing one) is no input.
    ASSERT_EQ(RunRender({"text", D + "a.png", D + "a.png"}), 0);
    // The default cap height is 120 pixels: the stem of an I spans it, and the brush.
    ASSERT_EQ(RunRender({"text", "I", D + "i.png"}), 0);
    int width = 0, height = 0;
    const std::vector<uint8_t> grey = ReadGrey(D + "i.png", width, height);
    const TextDepthLayout i = LayOutTextDepth("I", DefaultTextSize);
    const int column = width / 2;
    int run = 0;
    for (int y = 0; y < height; ++y) run += grey[static_cast<size_t>(y) * width + column] == 255;
    EXPECT_NEAR(run, 120 + 2 * i.Brush, 3);
}

// Letters never run together: between two letters drawn side by side there is a gap of at least the
// brush's diameter in every row, even where the font's serifs touch ("HI", "WW"); a character the
// font lacks is named in a warning and left out.
TEST_F(RenderSirds, TextKeepsItsLettersApartAndNamesWhatTheFontLacks) {
    for (const std::string text : {"HI", "WW", "HIM"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(RunRender({"text", text, D + "t.png", "--size", "60"}), 0);
        int width = 0, height = 0;
        const std::vector<uint8_t> grey = ReadGrey(D + "t.png", width, height);
        const TextDepthLayout layout = LayOutTextDepth(text, 60);
        // The columns with any white, as runs: one run a letter, each gap at least 2 Brush.
        std::vector<bool> inked(static_cast<size_t>(width), false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (grey[static_cast<size_t>(y) * width + x] == 255) inked[x] = true;
        int letters = 0, gap = 0, narrowest = width;
        for (int x = 0; x < width; ++x) {
            if (inked[x]) {
                if (letters > 0 && gap > 0) narrowest = std::min(narrowest, gap);
                if (x == 0 || !inked[x - 1]) ++letters;
                gap = 0;
            } else if (letters > 0) {
                ++gap;
            }
        }
        EXPECT_EQ(letters, static_cast<int>(text.size()));
        EXPECT_GE(narrowest, 2 * layout.Brush);
    }
    std::string err;
    ASSERT_EQ(RunRender({"text", "Gr\u00fc\u00dfe\t", D + "t.png"}, &err), 0);
    EXPECT_NE(err.find("warning: the font has no \"\u00fc\", \"\u00df\", \"\\x09\"; left out"),
              std::string::npos)
        << err;
    ASSERT_EQ(RunRender({"text", "Gre", D + "gre.png"}, &err), 0);
    EXPECT_EQ(ReadFileBytes(D + "t.png"), ReadFileBytes(D + "gre.png"));
    EXPECT_EQ(MissingTextCharacters("HI"), "");
}

// A stereogram of the text, decoded, shows the text near and the rest far.
TEST_F(RenderSirds, TextStandsOutInItsStereogram) {
    ASSERT_EQ(RunRender({"text", "HI", D + "hi.png"}), 0);
    ASSERT_EQ(RunRender({"sirds", D + "hi.png", D + "stereo.png", "--seed", "2"}), 0);
    ASSERT_EQ(RunRender({"decode", D + "stereo.png", D + "depth.png"}), 0);
    int width = 0, height = 0, dw = 0, dh = 0;
    const std::vector<uint8_t> text = ReadGrey(D + "hi.png", width, height);
    const std::vector<uint8_t> depth = ReadGrey(D + "depth.png", dw, dh);
    const int guide = SirdsGuideRows(EngineOptions{}.Settings);
    ASSERT_EQ(dw, width);
    ASSERT_EQ(dh, height + guide);
    // Pixels amid the strokes and amid the background, away from the edges that cannot be judged.
    auto all = [&](int x, int y, int r, uint8_t v) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int xx = std::clamp(x + dx, 0, width - 1),
                          yy = std::clamp(y + dy, 0, height - 1);
                if (text[static_cast<size_t>(yy) * width + xx] != v) return false;
            }
        return true;
    };
    double nearSum = 0, farSum = 0;
    int nearCount = 0, farCount = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 130; x < width - 130; ++x) {
            const uint8_t d = depth[static_cast<size_t>(guide + y) * width + x];
            if (all(x, y, 5, 255)) {
                nearSum += d;
                ++nearCount;
            } else if (all(x, y, 8, 0)) {
                farSum += d;
                ++farCount;
            }
        }
    }
    ASSERT_GT(nearCount, 1000);
    ASSERT_GT(farCount, 1000);
    EXPECT_GT(nearSum / nearCount, 200);
    EXPECT_LT(farSum / farCount, 55);
}

// Refusals: a message naming the trouble, exit 2 for the command line and 1 for the files, and
// nothing written.
TEST_F(RenderSirds, RefusalsSayWhyAndWriteNothing) {
    WriteFileBytes(D + "text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    std::vector<uint8_t> png = ReadFileBytes(D + "ramp.png");
    WriteFileBytes(D + "truncated.png", std::vector<uint8_t>(png.begin(), png.begin() + 60));
    WriteGreyPng(D + "narrow.png", 100, 10, std::vector<uint8_t>(1000, 0));
    WriteGreyPng(D + "toowide.png", 20001, 1, std::vector<uint8_t>(20001, 0));
    // Cut short well after its first rows: the stereogram has begun by then.
    const std::vector<uint8_t> hills = ReadFileBytes(D + "hills.png");
    WriteFileBytes(D + "cut.png",
                   std::vector<uint8_t>(hills.begin(), hills.begin() + hills.size() * 3 / 4));
    fs::create_directory(D + "folder");
    // Tiles whose header claims far more than their few bytes hold: refused for the size at once,
    // or under the cap, for the data that runs out, the tile grown only as its rows came.
    WriteGreyPng(D + "one.png", 1, 1, {200});
    for (const auto& [name, side] : {std::pair{"claims-huge.png", 20000u}, {"claims-big.png", 3000u}}) {
        std::vector<uint8_t> bytes = ReadFileBytes(D + "one.png");
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = bytes[20 + i] = static_cast<uint8_t>(side >> (24 - 8 * i));
        }
        // The IHDR chunk's check: the PNG CRC-32 of its type and data.
        uint32_t crc = 0xFFFFFFFFu;
        for (int i = 12; i < 29; ++i) {
            crc ^= bytes[i];
            for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        WriteFileBytes(D + name, bytes);
    }
    fs::remove(D + "one.png");
    const std::string in = D + "ramp.png", out = D + "out.png";
    const std::string drawing = D + "drawing.sav", gif = D + "out.gif";
    const std::vector<RenderFailure> cases = {
        {{"sirds", in, out, "--dpi", "abc"}, 2, "bad --dpi: abc"},
        {{"sirds", in, out, "--dpi", "nan"}, 2, "bad --dpi"},
        {{"sirds", in, out, "--dpi", "5"}, 2, "the dpi must be a number from 10 to 10000"},
        {{"sirds", in, out, "--eye-sep", "20"}, 2, "eye separation must be from 0.5 to 10"},
        {{"sirds", in, out, "--eye-sep=0.5", "--dpi=10"}, 2, "from 8 to 20000 pixels"},
        {{"sirds", in, out, "--depth", "1"}, 2, "depth of field must be from 0.01 to 0.99"},
        {{"sirds", in, out, "--oversample", "0"}, 2, "bad --oversample (1..16): 0"},
        {{"sirds", in, out, "--oversample", "17"}, 2, "bad --oversample"},
        {{"sirds", in, out, "--colors", "1"}, 2, "bad --colors (2..256): 1"},
        {{"sirds", in, out, "--colors", "257"}, 2, "bad --colors"},
        {{"sirds", in, out, "--width", "0"}, 2, "bad --width (1..65536): 0"},
        {{"sirds", in, out, "--width", "65537"}, 2, "bad --width"},
        {{"sirds", in, out, "--width-in", "0"}, 2, "bad --width-in"},
        {{"sirds", in, out, "--width-in", "700"}, 2, "70000 pixels at the dpi"},
        {{"sirds", in, out, "--width", "9", "--width-in", "2"}, 2, "not both"},
        {{"sirds", in, out, "--threads", "-1"}, 2, "bad --threads"},
        {{"sirds", in, out, "--seed", "x"}, 2, "bad seed"},
        {{"sirds", in, out, "--oversample"}, 2, "--oversample needs a value"},
        {{"sirds", in, out, "--scale", "2"}, 2, "unknown option for sirds: --scale"},
        {{"sirds", in, out, "--min-sep", "90"}, 2, "unknown option for sirds"},
        {{"sirds", in, out, "--invert=1"}, 2, "unknown option"},
        {{"sirds", in}, 2, "takes an input and an output"},
        {{"sirds", in, in}, 2, "is the input file"},
        {{"decode", in, out, "--colors", "4"}, 2, "unknown option for decode: --colors"},
        {{"decode", in, out, "--min-sep", "0"}, 2, "bad --min-sep"},
        {{"decode", in, out, "--min-sep", "130"}, 2, "more than the smallest"},
        {{"decode", in, out, "--depth", "2"}, 2, "depth of field"},
        {{"decode", in, in}, 2, "is the input file"},
        {{"stereo", in, out, "--colors", "4"}, 2, "unknown option for stereo"},
        {{"sirds", in, out, "--pattern", in, "--colors", "4"}, 2, "--pattern or --colors"},
        {{"sirds", in, out, "--colors=2", "--pattern=" + in}, 2, "not both"},
        {{"sirds", in, out, "--pattern"}, 2, "--pattern needs a value"},
        {{"decode", in, out, "--pattern", in}, 2, "unknown option for decode: --pattern"},
        {{"text", "HI", out, "--size", "7"}, 2, "bad --size (8..2000 pixels): 7"},
        {{"text", "HI", out, "--size", "2001"}, 2, "bad --size"},
        {{"text", "HI", out, "--colors", "4"}, 2, "unknown option for text: --colors"},
        {{"sirds", in, out, "--size", "40"}, 2, "unknown option for sirds: --size"},
        {{"text", "HI"}, 2, "text takes the text and an output file"},
        {{"text", "   ", out}, 1, "no text to draw"},
        {{"text", "\x01\x02", out}, 1, "no text to draw"},
        {{"text", std::string(3000, 'W'), out}, 1, "too large"},
        {{"text", "HI", D + "no/such/dir.png"}, 1, "cannot write"},
        {{"sirds", in, out, "--pattern", D + "missing.png"}, 1, "missing.png: no such file"},
        {{"sirds", in, out, "--pattern", D + "text.png"}, 1, "text.png: not a PNG or netpbm picture"},
        {{"sirds", in, out, "--pattern", D + "truncated.png"}, 1, "not a readable PNG picture"},
        {{"sirds", in, out, "--pattern", D + "folder"}, 1, "folder: not a picture"},
        {{"sirds", D + "missing.png", out}, 1, "missing.png: no such file"},
        {{"sirds", D + "folder", out}, 1, "not a drawing file or a picture"},
        {{"sirds", D + "text.png", out}, 1, "neither a drawing file nor a PNG or netpbm picture"},
        {{"sirds", D + "truncated.png", out}, 1, "not a readable PNG picture"},
        {{"sirds", D + "toowide.png", out}, 1, "20001 x 1 pixels, more than 20000 a side"},
        {{"sirds", D + "cut.png", out}, 1, "cut.png: not a readable PNG picture"},
        {{"sirds", in, out, "--pattern", D + "cut.png"}, 1, "cut.png: not a readable PNG"},
        {{"decode", D + "toowide.png", out}, 1, "more than 20000 a side"},
        {{"sirds", in, D + "no/such/dir.png"}, 1, "cannot write"},
        {{"sirds", in, D + "folder"}, 1, "cannot write"},
        {{"decode", D + "missing.png", out}, 1, "cannot open"},
        {{"decode", D + "text.png", out}, 1, "not a readable PNG picture"},
        {{"decode", D + "narrow.png", out}, 1, "100 pixels wide, too narrow"},
        // Animations: several inputs, or an output named .gif.
        {{"sirds", in, drawing, out}, 2, "several inputs make an animation"},
        {{"sirds", in, out, "--delay", "100"}, 2, "--delay is for an animation"},
        {{"sirds", in, out, "--fresh-dots"}, 2, "--fresh-dots is for an animation"},
        {{"sirds", in, drawing, gif, "--delay", "abc"}, 2, "bad --delay (10..655350 milliseconds"},
        {{"sirds", in, drawing, gif, "--delay", "0"}, 2, "bad --delay"},
        {{"sirds", in, drawing, gif, "--delay", "-10"}, 2, "bad --delay"},
        {{"sirds", in, drawing, gif, "--delay", "15"}, 2, "in steps of 10"},
        {{"sirds", in, drawing, gif, "--delay", "655360"}, 2, "bad --delay"},
        {{"sirds", in, drawing, gif, "--delay"}, 2, "--delay needs a value"},
        {{"sirds", in, drawing, gif, "--fresh-dots", "--pattern", in}, 2, "has none"},
        {{"sirds", in, drawing, gif, "--colors", "300"}, 2, "bad --colors"},
        {{"sirds", in, drawing, in}, 2, "is the input file"},
        {{"sirds", gif}, 2, "or several inputs and an animated GIF"},
        {{"sirds", in, D + "missing.png", gif}, 1, "missing.png: no such file"},
        {{"sirds", in, D + "text.png", gif}, 1, "neither a drawing file nor a PNG or netpbm picture"},
        // Read as its frame is rendered: the frames before it written, then nothing left.
        {{"sirds", in, D + "cut.png", gif}, 1, "cut.png: not a readable PNG picture"},
        {{"sirds", in, drawing, D + "cut.png", gif, "--pattern", in}, 1, "cut.png: not a readable"},
        {{"sirds", in, drawing, gif, "--pattern", D + "missing.png"}, 1, "missing.png: no such"},
        {{"sirds", in, out, "--pattern", D + "claims-huge.png"}, 1,
         "claims-huge.png: a tile of 20000 x 20000 pixels, more than 16777216; take a smaller"},
        {{"sirds", in, drawing, gif, "--pattern", D + "claims-huge.png"}, 1, "take a smaller tile"},
        {{"sirds", in, out, "--pattern", D + "claims-big.png"}, 1,
         "claims-big.png: not a readable PNG picture"},
        {{"sirds", in, drawing, gif, "--width", "65536"}, 1, "at most 65535 a side"},
        {{"sirds", in, drawing, D + "no/such/dir.gif"}, 1, "cannot write"},
    };
    ExpectRenderFailures(cases, Dir);
}

// "-" is standard input (a drawing file or a PNG, told apart by their content) and standard
// output: through pipes the bytes are those written between files, and so they are from a named
// pipe.
TEST_F(RenderSirds, DashIsStandardInputAndOutput) {
    const struct {
        const char* Command;
        const char* Input;
        std::string Options;
    } cases[] = {
        {"sirds", "drawing.sav", "--seed 3"},
        {"sirds", "ramp.png", "--seed 3 --colors 16 --width 200"},
        {"sirds", "hills-interlaced.png", "--seed 3 --width 400 --pattern '" + D + "ramp.png'"},
        {"decode", "ramp.png", "--max-sep 90 --min-sep 70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + c.Input);
        const std::string bin = std::string("'") + RenderBin() + "' " + c.Command + " ";
        const std::string in = std::string("'") + D + c.Input + "'";
        const std::string toFile = bin + in + " '" + D + "file.png' " + c.Options;
        const std::string throughPipes = std::string("cat ") + in + " | " + bin + "- - " +
                                         c.Options + " | cat >'" + D + "piped.png'";
        // And from a process substitution, a pipe with a name.
        const std::string substituted =
            bin + "<(cat " + in + ") '" + D + "substituted.png' " + c.Options;
        ASSERT_EQ(std::system(toFile.c_str()), 0);
        ASSERT_EQ(RunBash(throughPipes), 0);
        ASSERT_EQ(RunBash(substituted), 0);
        const std::vector<uint8_t> file = ReadFileBytes(D + "file.png");
        EXPECT_GT(file.size(), 100u);
        EXPECT_EQ(ReadFileBytes(D + "piped.png"), file);
        EXPECT_EQ(ReadFileBytes(D + "substituted.png"), file);
    }
}

// The help names every option of the two commands.
TEST(RenderSirdsHelp, NamesEveryOption) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(RenderMain({"--help"}), 0);
    const std::string help = testing::internal::GetCapturedStdout();
    for (const char* word : {"sirds INPUT OUT.png",
                             "decode STEREO.png DEPTH.png",
                             "--dpi",
                             "--eye-sep",
                             "--depth",
                             "--cross-eyed",
                             "--oversample",
                             "--colors",
                             "--guide",
                             "--no-guide",
                             "--invert",
                             "--width ",
                             "--width-in",
                             "--threads",
                             "--min-sep",
                             "--max-sep",
                             "--pattern PIC.png",
                             "text TEXT OUT.png",
                             "--size PX",
                             "sirds INPUT... OUT.gif",
                             "--delay MS",
                             "--fresh-dots"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}
