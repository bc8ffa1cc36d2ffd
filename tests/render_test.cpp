// The command-line renderer: its stereogram against the program's Process in the replay tool,
// depth import, the drawing as a picture, and its refusals.
#include "render/render.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/drawing_file.h"
#include "platform/png.h"
#include "render/cli/command_line.h"
#include "render/cli/option_table.h"
#include "render/faithful/faithful.h"
#include "render/sinks/gif_writer.h"
#include "render/sinks/png_writer.h"
#include "render/sources/picture_reader.h"
#include "render/sources/png_reader.h"
#include "state/state.h"
#include "stereo/random.h"
#include "test_support.h"

namespace fs = std::filesystem;

// Runs the real quorvantis-render binary; returns its exit code.
static int RunRenderBinary(const std::string& args) {
    const std::string command = std::string("'") + RenderBin() + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A drawing that exercises every depth level, the canvas's edge columns and rows, and colours
// 1..7 that only a loaded drawing can hold.
static CanvasPixels TestDrawing() {
    CanvasPixels canvas(static_cast<size_t>(CanvasColumns) * CanvasRows, 0);
    for (int y = 0; y < CanvasRows; ++y) {
        for (int x = 0; x < CanvasColumns; ++x) {
            uint8_t c = 0;
            if (x > 40 && x < 360 && y > 30 && y < 210) c = static_cast<uint8_t>(8 + (x / 40) % 8);
            if ((x - 200) * (x - 200) + (y - 120) * (y - 120) < 50 * 50)
                c = static_cast<uint8_t>(1 + y % 7);
            if (x == 0 || x == CanvasColumns - 1 || y == 0 || y == CanvasRows - 1) c = 12;
            canvas[static_cast<size_t>(y) * CanvasColumns + x] = c;
        }
    }
    return canvas;
}

static void ExpectOnlyBlackAndWhite(const uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(pixels[i] == 0 || pixels[i] == 15) << "pixel " << i << " is " << int(pixels[i]);
    }
}

// ---- The stereogram ----

// The same drawing and seed give the same page 1 in the program (loaded through the file dialog,
// then Process) as in the renderer, in process and through the binary's PNG.
TEST(RenderStereo, EqualsProcessInTheProgram) {
    ASSERT_TRUE(OpenRenderGraphics());
    const CanvasPixels drawing = TestDrawing();
    const ImageBlock block = CanvasToBlock(drawing);
    ASSERT_EQ(block.size(), DrawingFileSize);

    const std::string dir = MakeTempDir();
    ASSERT_TRUE(WriteDrawingFile(dir + "/quorvant.sav", block));
    const uint32_t seed = 4242;
    const ReplayRun run = RunReplay(
        "click 328 287\n"  // Load
        "click 300 222\n"  // Do It: the default name quorvant.sav
        "click 412 287\n"  // Process
        "dump 1 page1.raw\n"
        "dump 0 page0.raw\n",
        {"--seed " + std::to_string(seed)}, dir);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump page0 = ReadDump(run.Path("page0.raw"));
    const PageDump page1 = ReadDump(run.Path("page1.raw"));
    // The program really holds the drawing, so its stereogram has depth in it.
    for (int y = 0; y < CanvasRows; ++y) {
        for (int x = 0; x < CanvasColumns; ++x) {
            ASSERT_EQ(page0.At(CanvasLeft + x, CanvasTop + y), drawing[y * CanvasColumns + x]);
        }
    }

    DrawStereogram(block, seed);
    ASSERT_EQ(std::memcmp(PagePixels(1), page1.Pixels.data(), page1.Pixels.size()), 0);
    ExpectOnlyBlackAndWhite(PagePixels(1), page1.Pixels.size());

    // Another seed gives another picture of the same drawing.
    DrawStereogram(block, seed + 1);
    EXPECT_NE(std::memcmp(PagePixels(1), page1.Pixels.data(), page1.Pixels.size()), 0);

    // The binary, whole and cropped, each pixel 2 x 2.
    const std::string whole = dir + "/whole.png", cropped = dir + "/cropped.png";
    const std::string seedArg = " --seed " + std::to_string(seed);
    ASSERT_EQ(RunRenderBinary("stereo '" + dir + "/quorvant.sav' '" + whole + "'" + seedArg), 0);
    ASSERT_EQ(RunRenderBinary("stereo '" + dir + "/quorvant.sav' '" + cropped + "' --crop" +
                              seedArg + " --scale 2"),
              0);
    const PngPicture wholePng = ReadPng(whole);
    ASSERT_EQ(wholePng.Width, ScreenWidth);
    ASSERT_EQ(wholePng.Height, ScreenHeight);
    for (size_t i = 0; i < page1.Pixels.size(); ++i) {
        ASSERT_EQ(wholePng.Rgb[i * 3], page1.Pixels[i] == 15 ? 255 : 0) << "pixel " << i;
    }
    const PngPicture cropPng = ReadPng(cropped);
    const int cropW = CropRight - CropLeft + 1, cropH = CropBottom - CropTop + 1;
    ASSERT_EQ(cropPng.Width, 2 * cropW);
    ASSERT_EQ(cropPng.Height, 2 * cropH);
    long whiteInside = 0, whiteOverall = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const bool white = page1.At(x, y) == 15;
            whiteOverall += white;
            if (x < CropLeft || x > CropRight || y < CropTop || y > CropBottom) continue;
            whiteInside += white;
            for (int k = 0; k < 4; ++k) {
                const int px = 2 * (x - CropLeft) + k % 2, py = 2 * (y - CropTop) + k / 2;
                ASSERT_EQ(cropPng.Rgb[(static_cast<size_t>(py) * cropPng.Width + px) * 3],
                          white ? 255 : 0);
            }
        }
    }
    // The crop loses nothing: both guide marks and the whole field lie inside it.
    EXPECT_EQ(whiteInside, whiteOverall);
    EXPECT_EQ(page1.At(280, 46), 15);
    EXPECT_EQ(page1.At(360, 48), 15);
}

// A drawing painted and saved in the program, rendered by the binary, is the program's own page 1
// after Process with the same seed.
TEST(RenderStereo, PaintedDrawingEqualsProcess) {
    const ReplayRun run = RunReplay(
        "click 175 89\n"   // the filled rectangle tool
        "click 139 173\n"  // colour 8, the nearest
        "drag 250 60 400 200 5\n"
        "click 175 117\n"  // the filled circle tool
        "click 139 229\n"  // colour 12
        "click 460 150\n"  // its centre
        "click 500 150\n"  // and a point of its outline
        "click 244 287\n"  // Save
        "click 300 222\n"  // Do It: quorvant.sav
        "click 412 287\n"  // Process
        "dump 1 page1.raw\n",
        {"--seed 77"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    ImageBlock block;
    ASSERT_EQ(ReadDrawingFile(run.Path("quorvant.sav"), block), DrawingReadResult::Ok);
    ASSERT_TRUE(OpenRenderGraphics());
    const CanvasPixels canvas = BlockToCanvas(block);
    EXPECT_EQ(canvas[100 * CanvasColumns + 100], 8);   // inside the rectangle
    EXPECT_EQ(canvas[125 * CanvasColumns + 262], 12);  // inside the disc

    const std::string out = run.Path("stereo.png");
    ASSERT_EQ(RunRenderBinary("stereo '" + run.Path("quorvant.sav") + "' '" + out + "' --seed 77"),
              0);
    const PageDump page1 = ReadDump(run.Path("page1.raw"));
    const PngPicture png = ReadPng(out);
    ASSERT_EQ(png.Width * png.Height, static_cast<int>(page1.Pixels.size()));
    for (size_t i = 0; i < page1.Pixels.size(); ++i) {
        ASSERT_EQ(png.Rgb[i * 3], page1.Pixels[i] == 15 ? 255 : 0) << "pixel " << i;
    }
}

// The rule on a map of any size is, on the canvas's own size, exactly the field of page 1.
TEST(RenderStereo, MapRuleEqualsTheFieldOfPage1) {
    ASSERT_TRUE(OpenRenderGraphics());
    const CanvasPixels drawing = TestDrawing();
    for (uint32_t seed : {0u, 99u}) {
        DrawStereogram(CanvasToBlock(drawing), seed);
        const StereoField field = MapStereogram(drawing, CanvasColumns, CanvasRows, seed);
        ASSERT_EQ(field.Width, 480);
        ASSERT_EQ(field.Height, 240);
        const uint8_t* page = PagePixels(1);
        for (int y = 0; y < field.Height; ++y) {
            ASSERT_EQ(std::memcmp(page + (55 + y) * ScreenWidth + 80, &field.Pixels[y * 480], 480),
                      0)
                << "row " << y << " seed " << seed;
        }
    }
    // A larger map grows the field by whole tiles, and still holds only the two colours.
    const int w = 900, h = 161;
    std::vector<uint8_t> big(static_cast<size_t>(w) * h, 0);
    for (int y = 20; y < 140; ++y)
        for (int x = 100; x < 800; ++x) big[y * w + x] = static_cast<uint8_t>(8 + x % 8);
    const StereoField field = MapStereogram(big, w, h, 7);
    EXPECT_EQ(field.Width, 80 * 12 + 80);
    EXPECT_EQ(field.Height, 80 * 2);
    ExpectOnlyBlackAndWhite(field.Pixels.data(), field.Pixels.size());
}

// The rule as it was first written, kept here as the oracle of the rows: the whole field held,
// and each map pixel's colour copied to every 80th column below its target, x / 80 + 1 copies.
static StereoField SweptWholeField(const std::vector<uint8_t>& colors, int width, int height,
                                   uint32_t seed) {
    const int tilesAcross = (width - 1 + PatternWidth - 1) / PatternWidth + 1;
    const int tilesDown = std::max(1, (height - 1 + PatternWidth - 1) / PatternWidth);
    const int fieldW = tilesAcross * PatternWidth, fieldH = tilesDown * PatternWidth;
    const int stride = fieldW + 1;
    std::vector<uint8_t> field(static_cast<size_t>(stride) * (fieldH + 1), 0);
    RandomSource random;
    SeedRandom(random, seed);
    for (int x = 1; x <= PatternWidth; ++x) {
        for (int y = 1; y <= PatternWidth; ++y) {
            const uint8_t c = static_cast<uint8_t>(static_cast<int>(NextRandom(random) * 2.0) * 15);
            for (int j = 0; j < tilesAcross; ++j)
                for (int k = 0; k < tilesDown; ++k)
                    field[static_cast<size_t>(y + k * PatternWidth) * stride + x +
                          j * PatternWidth] = c;
        }
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &field[static_cast<size_t>(y) * stride];
        const uint8_t* depth = &colors[static_cast<size_t>(y) * width];
        for (int x = width - 1; x >= 0; --x) {
            const int a = depth[x] & 15;
            if (a == 0) continue;
            const uint8_t d = row[x];
            const int first = (16 - a) * ShiftScale + x;
            for (int l = 0; l <= x / PatternWidth; ++l) {
                const int column = first - l * PatternWidth;
                if (column >= 0 && column < stride) row[column] = d;
            }
        }
    }
    StereoField out{fieldW, fieldH, std::vector<uint8_t>(static_cast<size_t>(fieldW) * fieldH)};
    for (int y = 0; y < fieldH; ++y) {
        const uint8_t* from = &field[static_cast<size_t>(y + 1) * stride + 1];
        std::copy(from, from + fieldW, out.Pixels.begin() + static_cast<long>(y) * fieldW);
    }
    return out;
}

// Pseudo-random bytes below `below`, a fair share of them 0 (the background).
static std::vector<uint8_t> RandomBytes(size_t count, int below, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = (seed >> 28) < 4 ? 0 : static_cast<uint8_t>((seed >> 8) % below);
    }
    return bytes;
}

// Made a row at a time, the field is exactly the whole-field sweep's, for maps of every shape
// (wide, tall, narrower than a tile, a single pixel) with colours at every shift; and stereo-map
// writes those pixels from a grey PNG, one bit a pixel.
TEST(RenderStereo, MapRowsEqualTheWholeFieldSweep) {
    const struct {
        int Width, Height;
    } maps[] = {{1, 1}, {81, 2}, {2, 161}, {120, 90}, {401, 241}, {2100, 150}, {150, 1700}};
    for (const auto& m : maps) {
        for (uint32_t seed : {0u, 7u, 4000000000u}) {
            SCOPED_TRACE(std::to_string(m.Width) + " x " + std::to_string(m.Height) + " seed " +
                         std::to_string(seed));
            const std::vector<uint8_t> colors =
                RandomBytes(static_cast<size_t>(m.Width) * m.Height, 16, seed + 1);
            const StereoField want = SweptWholeField(colors, m.Width, m.Height, seed);
            const StereoField got = MapStereogram(colors, m.Width, m.Height, seed);
            ASSERT_EQ(got.Width, want.Width);
            ASSERT_EQ(got.Height, want.Height);
            ASSERT_EQ(got.Pixels, want.Pixels);
        }
    }
    const std::string dir = MakeTempDir();
    for (const auto& m : {maps[3], maps[5], maps[6]}) {
        SCOPED_TRACE(std::to_string(m.Width) + " x " + std::to_string(m.Height));
        const std::vector<uint8_t> grey =
            RandomBytes(static_cast<size_t>(m.Width) * m.Height, 256, 99);
        WriteTestPng(dir + "/map.png", m.Width, m.Height, {}, grey);
        ASSERT_EQ(RenderMain({"stereo-map", dir + "/map.png", dir + "/out.png", "--seed", "31"}),
                  0);
        std::vector<uint8_t> colors(grey.size());
        for (size_t i = 0; i < grey.size(); ++i) colors[i] = DepthColor(grey[i]);
        const StereoField want = SweptWholeField(colors, m.Width, m.Height, 31);
        const std::vector<uint8_t> file = ReadFileBytes(dir + "/out.png");
        ASSERT_GT(file.size(), 26u);
        EXPECT_EQ(file[24], 1);  // bits a pixel
        EXPECT_EQ(file[25], PNG_COLOR_TYPE_PALETTE);
        const PngPicture png = ReadPng(dir + "/out.png");
        ASSERT_EQ(png.Width, want.Width);
        ASSERT_EQ(png.Height, want.Height);
        for (size_t i = 0; i < want.Pixels.size(); ++i) {
            const uint8_t* rgb = &png.Rgb[i * 3];
            ASSERT_EQ(rgb[0], EgaPalette[want.Pixels[i]][0]) << "pixel " << i;
            ASSERT_EQ(std::memcmp(rgb, EgaPalette[want.Pixels[i]], 3), 0) << "pixel " << i;
        }
    }
}

// ---- Depth import ----

TEST(RenderDepth, GreyLevelsFallInEightBands) {
    const struct {
        int Grey, Color;
    } cases[] = {{0, 0},    {1, 15},   {32, 15},  {33, 14}, {64, 14}, {65, 13},
                 {128, 12}, {160, 11}, {192, 10}, {224, 9}, {225, 8}, {255, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(DepthColor(static_cast<uint8_t>(c.Grey)), c.Color) << "grey " << c.Grey;
    }
}

// A wide and a tall picture fitted to the canvas's pixels taken as square (--square-pixels): with
// their aspect, centred, sampled at pixel centres.
TEST(RenderDepth, FitsAndCentresKeepingTheAspect) {
    const DepthFit square = DepthFit::SquarePixels;
    GreyPicture wide{100, 20, std::vector<uint8_t>(2000)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) wide.Pixels[y * 100 + x] = x < 50 ? 255 : 1;
    const CanvasPixels a = DepthCanvas(wide, square);  // 401 x 80 at rows 80..159
    for (int y = 0; y < CanvasRows; ++y) {
        for (int x = 0; x < CanvasColumns; ++x) {
            const int expected = (y < 80 || y >= 160) ? 0 : (x < 200 ? 8 : 15);
            ASSERT_EQ(a[y * CanvasColumns + x], expected) << x << "," << y;
        }
    }
    const GreyPicture tall{10, 100, std::vector<uint8_t>(1000, 200)};
    const CanvasPixels b = DepthCanvas(tall, square);  // 24 x 241 at columns 188..211
    for (int x = 0; x < CanvasColumns; ++x) {
        const int expected = (x >= 188 && x < 212) ? DepthColor(200) : 0;
        ASSERT_EQ(b[120 * CanvasColumns + x], expected) << "column " << x;
        ASSERT_EQ(b[x], expected) << "column " << x;
    }
    // A map ten times the canvas comes down to it pixel for pixel.
    GreyPicture big{4010, 2410, std::vector<uint8_t>(4010 * 2410)};
    for (int y = 0; y < 2410; ++y)
        for (int x = 0; x < 4010; ++x)
            big.Pixels[y * 4010 + x] = static_cast<uint8_t>((x / 10) % 256);
    const CanvasPixels c = DepthCanvas(big, square);
    for (int x = 0; x < CanvasColumns; ++x) ASSERT_EQ(c[77 * CanvasColumns + x], DepthColor(x % 256));
}

// The bounding box of the canvas's non-background pixels.
struct Box {
    int Left = CanvasColumns, Top = CanvasRows, Right = -1, Bottom = -1;
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};
static Box Foreground(const CanvasPixels& canvas) {
    Box box;
    for (int y = 0; y < CanvasRows; ++y) {
        for (int x = 0; x < CanvasColumns; ++x) {
            if (canvas[static_cast<size_t>(y) * CanvasColumns + x] == 0) continue;
            box.Left = std::min(box.Left, x);
            box.Right = std::max(box.Right, x);
            box.Top = std::min(box.Top, y);
            box.Bottom = std::max(box.Bottom, y);
        }
    }
    return box;
}

// By default the picture is fitted to the canvas as the window shows it at 4:3, a canvas pixel
// 480/350 as tall as wide: the fitted W' x H' pixels have W' / (H' * 480 / 350) = W / H, centred.
TEST(RenderDepth, DefaultFitIsToTheCanvasAsTheScreenShowsIt) {
    const struct {
        int Width, Height;
        Box Fitted;
    } cases[] = {
        {100, 20, {0, 91, 400, 148}},     // wide: 401 x 58 (58.48)
        {10, 100, {184, 0, 216, 240}},    // tall: 33 x 241 (33.05)
        {200, 200, {35, 0, 365, 240}},    // square: 331 x 241 (330.51)
        {401, 241, {0, 32, 400, 207}},    // the canvas's own size: 401 x 176 (175.73)
        {4010, 2410, {0, 32, 400, 207}},  // ten times it comes down to the same
        {1, 20000, {200, 0, 200, 240}},   // never empty
    };
    for (const auto& c : cases) {
        const GreyPicture picture{
            c.Width, c.Height, std::vector<uint8_t>(static_cast<size_t>(c.Width) * c.Height, 90)};
        const CanvasPixels canvas = DepthCanvas(picture);
        EXPECT_EQ(canvas, DepthCanvas(picture, DepthFit::Screen));
        const Box box = Foreground(canvas);
        EXPECT_EQ(box.Left, c.Fitted.Left) << c.Width << " x " << c.Height;
        EXPECT_EQ(box.Top, c.Fitted.Top) << c.Width << " x " << c.Height;
        EXPECT_EQ(box.Right, c.Fitted.Right) << c.Width << " x " << c.Height;
        EXPECT_EQ(box.Bottom, c.Fitted.Bottom) << c.Width << " x " << c.Height;
        // Inside the box every pixel is the picture's one colour.
        for (int y = box.Top; y <= box.Bottom; ++y)
            for (int x = box.Left; x <= box.Right; ++x)
                ASSERT_EQ(canvas[y * CanvasColumns + x], DepthColor(90)) << x << "," << y;
    }
    // Nearest neighbour as before: the wide picture's halves meet at the same column.
    GreyPicture halves{100, 20, std::vector<uint8_t>(2000)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) halves.Pixels[y * 100 + x] = x < 50 ? 255 : 1;
    const CanvasPixels canvas = DepthCanvas(halves);
    for (int x = 0; x < CanvasColumns; ++x)
        ASSERT_EQ(canvas[120 * CanvasColumns + x], x < 200 ? 8 : 15);
}

// The diameters of a disc on the canvas in columns and in rows, to a fraction of a pixel: for an
// ellipse of diameters A and B the spread of its pixels about their centre is A^2 / 16 across and
// B^2 / 16 down. The bounding box would be off by up to a row at each edge, where nearest-neighbour
// sampling takes or leaves the disc's outermost rows; the spread is moved by a few tenths.
struct Diameters {
    double Across = 0, Down = 0;
};
static Diameters DiscDiameters(const CanvasPixels& canvas) {
    double count = 0, sumX = 0, sumY = 0, sumXX = 0, sumYY = 0;
    for (int y = 0; y < CanvasRows; ++y) {
        for (int x = 0; x < CanvasColumns; ++x) {
            if (canvas[static_cast<size_t>(y) * CanvasColumns + x] == 0) continue;
            count += 1;
            sumX += x;
            sumY += y;
            sumXX += double(x) * x;
            sumYY += double(y) * y;
        }
    }
    if (count == 0) return {};
    const double meanX = sumX / count, meanY = sumY / count;
    return {4 * std::sqrt(sumXX / count - meanX * meanX),
            4 * std::sqrt(sumYY / count - meanY * meanY)};
}

// A round disc, imported by the binary, loads round on the screen: its width in canvas columns is
// its height in canvas rows x 480 / 350 within a pixel, and it is centred. With --square-pixels it
// is as many columns as rows (a tall ellipse at 4:3), the drawing file exactly that of the
// square-pixel fit.
TEST(RenderDepth, RoundDiscLoadsRound) {
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(OpenRenderGraphics());
    const struct {
        int Width, Height, Radius;
    } cases[] = {{200, 200, 90}, {600, 150, 60},  {120, 500, 58},   {1000, 1000, 300},
                 {64, 64, 32},   {640, 480, 200}, {2000, 1000, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        GreyPicture picture{c.Width, c.Height,
                            std::vector<uint8_t>(static_cast<size_t>(c.Width) * c.Height, 0)};
        for (int y = 0; y < c.Height; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                const double dx = x + 0.5 - c.Width / 2.0, dy = y + 0.5 - c.Height / 2.0;
                if (dx * dx + dy * dy < c.Radius * c.Radius) picture.Pixels[y * c.Width + x] = 255;
            }
        }
        const std::string png = dir + "/disc.png";
        WriteTestPng(png, c.Width, c.Height, {}, picture.Pixels);
        ASSERT_EQ(RunRenderBinary("depth '" + png + "' '" + dir + "/screen.sav'"), 0);
        ASSERT_EQ(RunRenderBinary("depth '" + png + "' '" + dir + "/square.sav' --square-pixels"),
                  0);
        ImageBlock screen, square;
        ASSERT_EQ(ReadDrawingFile(dir + "/screen.sav", screen), DrawingReadResult::Ok);
        ASSERT_EQ(ReadDrawingFile(dir + "/square.sav", square), DrawingReadResult::Ok);

        const CanvasPixels loaded = BlockToCanvas(screen);
        const Diameters round = DiscDiameters(loaded);
        EXPECT_NEAR(round.Across, round.Down * 480.0 / 350.0, 1.0)
            << round.Across << " x " << round.Down;
        const Box box = Foreground(loaded);
        EXPECT_NEAR((box.Left + box.Right) / 2.0, (CanvasColumns - 1) / 2.0, 1.0);
        EXPECT_NEAR((box.Top + box.Bottom) / 2.0, (CanvasRows - 1) / 2.0, 1.0);

        const Diameters tall = DiscDiameters(BlockToCanvas(square));
        EXPECT_NEAR(tall.Across, tall.Down, 1.0) << tall.Across << " x " << tall.Down;
        EXPECT_EQ(square, CanvasToBlock(DepthCanvas(picture, DepthFit::SquarePixels)));
    }
}

// Reads a whole picture through the row reader in one of its 16-bit forms.
static std::vector<uint16_t> ReadRows16(const std::string& path, PngRowForm form, int& width,
                                        int& height) {
    PngRowReader reader;
    if (const Outcome failed = BeginPngRead(reader, path, form)) {
        ADD_FAILURE() << FailureMessage(*failed);
        return {};
    }
    width = reader.Width;
    height = reader.Height;
    const size_t values = form == PngRowForm::Rgba16 ? 4 : 1;
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height * values);
    for (int y = 0; y < height; ++y) {
        if (const Outcome failed =
                ReadPngRow(reader, pixels.data() + static_cast<size_t>(y) * width * values)) {
            ADD_FAILURE() << FailureMessage(*failed);
            return {};
        }
    }
    const Outcome failed = FinishPngRead(reader);
    EXPECT_FALSE(failed) << FailureMessage(*failed);
    return pixels;
}

// Every colour type and depth libpng can hand over, interlaced or not, is read row by row as the
// same grey picture: in 8 bits, in 16 (v as 257 v), and as 16-bit colour.
TEST(RenderDepth, ReadsEveryPngKindAsGrey) {
    const std::string dir = MakeTempDir();
    constexpr int W = 6, H = 5;  // five rows, so an interlaced picture's passes are all there
    const uint8_t levels[6] = {0, 1, 33, 128, 200, 255};
    std::vector<uint8_t> grey(W * H), black(W * H);  // black: the two levels of a 1-bit picture
    for (int i = 0; i < W * H; ++i) {
        grey[i] = levels[(i + i / W) % 6];
        black[i] = (i * 7 % 3 == 0) ? 255 : 0;
    }
    std::vector<png_color> palette;
    for (uint8_t g : levels) palette.push_back({g, g, g});
    struct Case {
        const char* Name;
        TestPng Format;
        std::vector<uint8_t> Data;
        const std::vector<uint8_t>& Want;
    };
    TestPng paletted{PNG_COLOR_TYPE_PALETTE, 8, false, palette};
    TestPng paletted4{PNG_COLOR_TYPE_PALETTE, 4, true, palette};
    std::vector<Case> cases = {
        {"grey8", {PNG_COLOR_TYPE_GRAY, 8, false, {}}, grey, grey},
        {"grey8-interlaced", {PNG_COLOR_TYPE_GRAY, 8, true, {}}, grey, grey},
        {"palette", paletted, {}, grey},
        {"palette4-interlaced", paletted4, {}, grey},
        {"grey1", {PNG_COLOR_TYPE_GRAY, 1, false, {}}, {}, black},
        {"grey16", {PNG_COLOR_TYPE_GRAY, 16, false, {}}, {}, grey},
        {"rgb", {PNG_COLOR_TYPE_RGB, 8, false, {}}, {}, grey},
        {"grey-alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}}, {}, grey},
        {"rgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}}, {}, grey},
        {"rgba16-interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true, {}}, {}, grey},
    };
    for (int y = 0; y < H; ++y) {
        uint8_t bits = 0, nibbles = 0;
        for (int x = 0; x < W; ++x) {
            const int i = y * W + x;
            const uint8_t g = grey[i], index = static_cast<uint8_t>((i + i / W) % 6);
            cases[2].Data.push_back(index);
            nibbles = static_cast<uint8_t>(nibbles << 4 | index);
            if (x % 2 == 1) cases[3].Data.push_back(nibbles);
            bits = static_cast<uint8_t>(bits | (black[i] ? 0x80 >> x : 0));
            cases[5].Data.insert(cases[5].Data.end(), {g, g});  // g x 257 scales back to g
            cases[6].Data.insert(cases[6].Data.end(), {g, g, g});
            cases[7].Data.insert(cases[7].Data.end(), {g, 255});
            cases[8].Data.insert(cases[8].Data.end(), {g, g, g, 255});
            cases[9].Data.insert(cases[9].Data.end(), {g, g, g, g, g, g, 255, 255});
        }
        cases[4].Data.push_back(bits);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir + "/" + c.Name + ".png";
        WriteTestPng(path, W, H, c.Format, c.Data);
        GreyPicture picture;
        const Outcome failed = ReadGreyPicture(path, picture);
        ASSERT_FALSE(failed) << FailureMessage(*failed);
        EXPECT_EQ(picture.Width, W);
        EXPECT_EQ(picture.Height, H);
        EXPECT_EQ(picture.Pixels, c.Want);
        int width = 0, height = 0;
        const std::vector<uint16_t> deep = ReadRows16(path, PngRowForm::Grey16, width, height);
        const std::vector<uint16_t> rgba = ReadRows16(path, PngRowForm::Rgba16, width, height);
        ASSERT_EQ(deep.size(), c.Want.size());
        ASSERT_EQ(rgba.size(), c.Want.size() * 4);
        for (size_t i = 0; i < c.Want.size(); ++i) {
            const uint16_t v = static_cast<uint16_t>(c.Want[i] * 257);
            EXPECT_EQ(deep[i], v) << "pixel " << i;
            EXPECT_EQ(std::vector<uint16_t>(&rgba[i * 4], &rgba[i * 4 + 4]),
                      (std::vector<uint16_t>{v, v, v, 65535}))
                << "pixel " << i;
        }
    }
    // Colour is weighted as the eye sees it; a transparent pixel is background.
    WriteTestPng(dir + "/colour.png", 4, 1, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}},
                 {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0});
    GreyPicture picture;
    const Outcome failed = ReadGreyPicture(dir + "/colour.png", picture);
    ASSERT_FALSE(failed) << FailureMessage(*failed);
    EXPECT_EQ(picture.Pixels, (std::vector<uint8_t>{76, 150, 29, 0}));
}

// A grey picture imported by the binary and loaded in the program shows the expected levels.
TEST(RenderDepth, ImportedPictureLoadsInTheProgram) {
    const std::string dir = MakeTempDir();
    std::vector<uint8_t> rows(300 * 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
            rows[y * 300 + x] = (y > 10 && y < 110) ? static_cast<uint8_t>(x * 255 / 299) : 0;
    WriteTestPng(dir + "/depth.png", 300, 120, {}, rows);
    ASSERT_EQ(RunRenderBinary("depth '" + dir + "/depth.png' '" + dir + "/quorvant.sav'"), 0);
    ASSERT_EQ(fs::file_size(dir + "/quorvant.sav"), DrawingFileSize);

    const ReplayRun run =
        RunReplay("click 328 287\nclick 300 222\nwait 1\ndump 0 page0.raw\n", {}, dir);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const PageDump page0 = ReadDump(run.Path("page0.raw"));
    GreyPicture picture{300, 120, rows};
    const CanvasPixels expected = DepthCanvas(picture, DepthFit::Screen);
    std::vector<int> seen(16, 0);
    for (int y = 0; y < CanvasRows; ++y) {
        for (int x = 0; x < CanvasColumns; ++x) {
            const int c = page0.At(CanvasLeft + x, CanvasTop + y);
            ASSERT_EQ(c, expected[y * CanvasColumns + x]) << x << "," << y;
            ++seen[c];
        }
    }
    // Black background and all eight depth colours, nothing else.
    for (int c = 0; c < 16; ++c) EXPECT_EQ(seen[c] > 0, c == 0 || c >= 8) << "colour " << c;
}

// ---- The drawing as a picture ----

TEST(RenderDepthMap, RoundTripsEveryColour) {
    ASSERT_TRUE(OpenRenderGraphics());
    CanvasPixels canvas(static_cast<size_t>(CanvasColumns) * CanvasRows);
    for (int y = 0; y < CanvasRows; ++y)
        for (int x = 0; x < CanvasColumns; ++x)
            canvas[y * CanvasColumns + x] = static_cast<uint8_t>((x + 3 * y) % 16);
    const ImageBlock block = CanvasToBlock(canvas);
    EXPECT_EQ(BlockToCanvas(block), canvas);

    const std::string dir = MakeTempDir();
    ASSERT_TRUE(WriteDrawingFile(dir + "/d.sav", block));
    ASSERT_EQ(RenderMain({"depthmap", dir + "/d.sav", dir + "/d.png", "--scale", "3"}), 0);
    const PngPicture png = ReadPng(dir + "/d.png");
    const int w = png.Width, h = png.Height;
    const std::vector<uint8_t>& rgb = png.Rgb;
    ASSERT_EQ(w, 3 * CanvasColumns);
    ASSERT_EQ(h, 3 * CanvasRows);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const uint8_t c = canvas[(y / 3) * CanvasColumns + x / 3];
            ASSERT_EQ(std::memcmp(p, EgaPalette[c], 3), 0) << x << "," << y;
        }
    }
}

// ---- At the screen's shape (--aspect) ----

TEST(RenderAspect, RowsAreTheHeightTimesTheScaleAt480For350) {
    const struct {
        int Height, Scale, Rows;
    } cases[] = {
        {350, 1, 480},  {350, 2, 960}, {350, 16, 7680}, {249, 1, 341}, {249, 2, 683},
        {249, 3, 1024}, {241, 1, 331}, {241, 2, 661},   {241, 3, 992}, {240, 1, 329},
        {240, 2, 658},  {160, 1, 219}, {80, 1, 110},    {1, 1, 1},     {20000, 16, 438857},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenShapedRows(c.Height, c.Scale), c.Rows) << c.Height << " x " << c.Scale;
    }
    // The whole screen's rows are the machines' own, and the rule is the same for every height.
    for (int scale = 1; scale <= MaxScale; ++scale) {
        const int rows = ScreenShapedRows(ScreenHeight, scale);
        for (int y = 0; y < rows; ++y) {
            ASSERT_EQ(SourceRowForPictureRow(y, rows, ScreenHeight), PageRowForPictureRow(y, rows));
            ASSERT_EQ(PageRowForPictureRow(y, rows), (2 * y + 1) * ScreenHeight / (2 * rows));
        }
    }
}

// Each command's --aspect picture has the documented size, its columns exactly K wide and each
// row the source row the nearest-row rule names: output pixel (x, y) is pixel
// (x / K, floor((2y + 1) * H / (2 * rows))) of the picture at scale 1 without --aspect.
TEST(RenderAspect, EveryCommandShapesItsPictureByTheNearestRowRule) {
    const std::string dir = MakeTempDir();
    const std::string d = dir + "/";
    ASSERT_TRUE(OpenRenderGraphics());
    ASSERT_TRUE(WriteDrawingFile(d + "drawing.sav", CanvasToBlock(TestDrawing())));
    std::vector<uint8_t> map(401 * 241), strip(900 * 161);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i * 13 % 256);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i / 900 + i % 9);
    WriteTestPng(d + "map.png", 401, 241, {}, map);
    WriteTestPng(d + "strip.png", 900, 161, {}, strip);

    const struct {
        std::vector<std::string> Args;  // the command, its input and options but --aspect, --scale
        int Scale, Width, Height;
    } cases[] = {
        {{"stereo", d + "drawing.sav", "--seed", "9"}, 1, 640, 480},
        {{"stereo", d + "drawing.sav", "--seed", "9"}, 2, 1280, 960},
        {{"stereo", d + "drawing.sav", "--seed", "9", "--crop"}, 1, 480, 341},
        {{"stereo", d + "drawing.sav", "--seed", "9", "--crop"}, 3, 1440, 1024},
        {{"stereo-map", d + "map.png", "--seed", "4"}, 1, 480, 329},
        {{"stereo-map", d + "map.png", "--seed", "4"}, 2, 960, 658},
        {{"stereo-map", d + "strip.png", "--seed", "4"}, 1, 1040, 219},
        {{"depthmap", d + "drawing.sav"}, 1, 401, 331},
        {{"depthmap", d + "drawing.sav"}, 3, 1203, 992},
    };
    for (const auto& c : cases) {
        std::string name = c.Args[0];
        for (size_t i = 2; i < c.Args.size(); ++i) name += " " + c.Args[i];
        name += " --scale " + std::to_string(c.Scale);
        SCOPED_TRACE(name);
        std::vector<std::string> plain = c.Args, shaped = c.Args;
        plain.insert(plain.begin() + 2, d + "plain.png");
        shaped.insert(shaped.begin() + 2, d + "shaped.png");
        shaped.insert(shaped.end(), {"--aspect", "--scale", std::to_string(c.Scale)});
        ASSERT_EQ(RenderMain(plain), 0);
        ASSERT_EQ(RenderMain(shaped), 0);
        const PngPicture source = ReadPng(d + "plain.png");
        const PngPicture out = ReadPng(d + "shaped.png");
        ASSERT_TRUE(source.Ok && out.Ok);
        ASSERT_EQ(out.Width, c.Width);
        ASSERT_EQ(out.Height, c.Height);
        ASSERT_EQ(out.Width, source.Width * c.Scale);
        std::vector<int> shown(static_cast<size_t>(source.Height), 0);
        for (int y = 0; y < out.Height; ++y) {
            const int row = (2 * y + 1) * source.Height / (2 * out.Height);
            ++shown[static_cast<size_t>(row)];
            for (int x = 0; x < out.Width; ++x) {
                const uint8_t* want =
                    &source.Rgb[(static_cast<size_t>(row) * source.Width + x / c.Scale) * 3];
                const uint8_t* got = &out.Rgb[(static_cast<size_t>(y) * out.Width + x) * 3];
                ASSERT_EQ(std::memcmp(want, got, 3), 0) << x << "," << y << " of row " << row;
            }
        }
        // Every source row is shown, as many times as the others or one more: rows / H rounded
        // down or up (once or twice at scale 1).
        const int fewest = out.Height / source.Height;
        const int most = fewest + (out.Height % source.Height != 0 ? 1 : 0);
        for (size_t row = 0; row < shown.size(); ++row) {
            ASSERT_GE(shown[row], fewest) << "row " << row;
            ASSERT_LE(shown[row], most) << "row " << row;
        }
    }
}

// ---- Standard input and output ----

// "-" reads standard input and writes standard output for every command: through pipes the bytes
// are those of the same command between files.
TEST(RenderStreams, DashIsStandardInputAndOutputForEveryCommand) {
    const std::string dir = MakeTempDir();
    const std::string d = dir + "/";
    ASSERT_TRUE(OpenRenderGraphics());
    ASSERT_TRUE(WriteDrawingFile(d + "drawing.sav", CanvasToBlock(TestDrawing())));
    std::vector<uint8_t> map(120 * 90);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i * 7 % 256);
    WriteTestPng(d + "map.png", 120, 90, {}, map);
    const struct {
        const char* Command;
        const char* Input;
        const char* Options;
    } cases[] = {
        {"stereo", "drawing.sav", "--seed 5"},
        {"stereo", "drawing.sav", "--seed 5 --crop --aspect --scale 2"},
        {"stereo-map", "map.png", "--seed 5 --aspect"},
        {"depth", "map.png", ""},
        {"depth", "map.png", "--square-pixels"},
        {"depthmap", "drawing.sav", "--scale 2"},
    };
    for (const auto& c : cases) {
        const std::string line = std::string(c.Command) + " " + c.Options;
        SCOPED_TRACE(line);
        // Each built from a std::string: GCC 12 warns falsely on a literal + a temporary string.
        const std::string bin = std::string("'") + RenderBin() + "' " + c.Command + " ";
        const std::string in = std::string("'") + d + c.Input + "'";
        const std::string toFile = bin + in + " '" + d + "file.out' " + c.Options;
        const std::string throughPipes = std::string("cat ") + in + " | " + bin + "- - " +
                                         c.Options + " | cat >'" + d + "piped.out'";
        ASSERT_EQ(std::system(toFile.c_str()), 0);
        ASSERT_EQ(RunBash(throughPipes), 0);
        const std::vector<uint8_t> file = ReadFileBytes(d + "file.out");
        EXPECT_FALSE(file.empty());
        EXPECT_EQ(ReadFileBytes(d + "piped.out"), file);
    }
}

// ---- Refusals ----

TEST(RenderErrors, UsageErrorsExitWith2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"paint", "a", "b"},
        {"stereo", "a.sav"},
        {"stereo", "a.sav", "b.png", "c"},
        {"stereo", "a.sav", "b.png", "--scale", "0"},
        {"stereo", "a.sav", "b.png", "--scale", "17"},
        {"stereo", "a.sav", "b.png", "--scale=2x"},
        {"stereo", "a.sav", "b.png", "--seed", "-1"},
        {"stereo", "a.sav", "b.png", "--seed", "4294967296"},
        {"stereo", "a.sav", "b.png", "--seed"},
        {"depth", "a.png", "b.sav", "--crop"},
        {"depthmap", "a.sav", "b.png", "--seed", "3"},
        {"stereo-map", "a.png", "b.png", "--crop"},
        {"depth", "a.png", "b.sav", "--aspect"},
        {"stereo", "a.sav", "b.png", "--square-pixels"},
        {"depthmap", "a.sav", "b.png", "--square-pixels"},
        {"stereo", "a.sav", "b.png", "--aspect=1"},
        {"depth", "a.png", "b.sav", "--square-pixels=yes"},
    };
    for (const auto& args : cases) {
        testing::internal::CaptureStderr();
        const int code = RenderMain(args);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << (args.empty() ? "" : args[0]) << " " << args.size();
        EXPECT_NE(err.find("quorvantis-render: "), std::string::npos);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(RenderMain({"stereo", "--help"}), 0);
    const std::string help = testing::internal::GetCapturedStdout();
    for (const char* word :
         {"stereo ", "stereo-map", "depth ", "depthmap", "--seed", "--scale", "--crop", "--aspect",
          "--square-pixels", "--help", "480 / 350", "640K x 480K", "standard input"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

// Each whole-number option takes the ends of its range and refuses what lies beyond them, with
// the message that names the range; the command's other options are not its.
TEST(RenderErrors, EachOptionTakesItsRangeAndRefusesBeyondIt) {
    const struct {
        const char* Command;
        const char* Option;
        const char* Low;
        const char* High;
        const char* Bad;      // a value refused
        const char* Message;  // the usage error for it
    } cases[] = {
        {"stereo", "--seed", "0", "4294967295", "4294967296", "bad seed: 4294967296"},
        {"stereo-map", "--scale", "1", "16", "0", "bad scale (1..16): 0"},
        {"depthmap", "--scale", "1", "16", "17", "bad scale (1..16): 17"},
        {"sirds", "--oversample", "1", "16", "17", "bad --oversample (1..16): 17"},
        {"sirds", "--colors", "2", "256", "1", "bad --colors (2..256): 1"},
        {"sirds", "--width", "1", "65536", "65537", "bad --width (1..65536): 65537"},
        {"sirds", "--threads", "0", "1024", "-1", "bad --threads (0..1024): -1"},
        {"decode", "--threads", "0", "1024", "1025", "bad --threads (0..1024): 1025"},
        {"decode", "--min-sep", "1", "65536", "0", "bad --min-sep (1..65536 pixels): 0"},
        {"decode", "--max-sep", "1", "65536", "x", "bad --max-sep (1..65536 pixels): x"},
        {"text", "--size", "8", "2000", "7", "bad --size (8..2000 pixels): 7"},
        {"sirds", "--delay", "10", "655350", "15",
         "bad --delay (10..655350 milliseconds in steps of 10: a GIF keeps hundredths of a "
         "second): 15"},
        {"sirds", "--dpi", "10", "10000", "1O0", "bad --dpi: 1O0 is not a number"},
        {"sirds", "--width-in", "0.01", "100", "0", "bad --width-in: 0 (more than 0 inches)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + c.Option);
        unsigned commands = 0;
        for (const CommandRow& command : CommandTable) {
            if (std::string(command.Name) == c.Command) commands |= command.Bit;
        }
        const OptionRow* row = FindOption(commands, c.Option);
        ASSERT_NE(row, nullptr);
        for (const char* value : {c.Low, c.High}) {
            RenderOptions options;
            EXPECT_FALSE(TakeOption(*row, value, options)) << value;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(RenderMain({c.Command, "in.png", "out.gif", c.Option, c.Bad}), 2);
        EXPECT_EQ(
            testing::internal::GetCapturedStderr(),
            std::string("quorvantis-render: ") + c.Message + "\nTry 'quorvantis-render --help'.\n");
        // Another command that does not take it calls it unknown.
        const char* other = std::string(c.Command) == "text" ? "stereo" : "text";
        if (FindOption(other == std::string("text") ? TextCommand : StereoCommand, c.Option)) {
            continue;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(RenderMain({other, "in.png", "out.png", c.Option, c.Low}), 2);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("unknown option for ") +
                                                              other + ": " + c.Option),
                  std::string::npos);
    }
}

// Bad inputs and unwritable outputs exit with 1 and leave nothing behind.
TEST(RenderErrors, BadInputsAndOutputsExitWith1AndLeaveNothing) {
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(OpenRenderGraphics());
    ASSERT_TRUE(WriteDrawingFile(dir + "/good.sav", CanvasToBlock(TestDrawing())));
    WriteFileBytes(dir + "/short.sav", std::vector<uint8_t>(DrawingFileSize - 1, 0));
    std::vector<uint8_t> noise(1200);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7 % 251);
    WriteTestPng(dir + "/good.png", 40, 30, {}, noise);
    std::vector<uint8_t> png = ReadFileBytes(dir + "/good.png");
    WriteFileBytes(dir + "/truncated.png", std::vector<uint8_t>(png.begin(), png.begin() + 60));
    png[png.size() / 2] ^= 0x5A;  // a damaged data chunk: its CRC no longer matches
    WriteFileBytes(dir + "/damaged.png", png);
    WriteFileBytes(dir + "/text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    // Cut short well after its first rows: stereo-map has begun its output by then.
    WriteTestPng(dir + "/long.png", 300, 400, {}, RandomBytes(300 * 400, 256, 5));
    const std::vector<uint8_t> whole = ReadFileBytes(dir + "/long.png");
    WriteFileBytes(dir + "/cut.png",
                   std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() * 3 / 4));
    fs::remove(dir + "/long.png");
    WriteTestPng(dir + "/toowide.png", 20001, 1, {}, std::vector<uint8_t>(20001, 200));
    // Interlaced, it would have to be read whole: 4100 x 4100 is over the limit for that.
    WriteTestPng(dir + "/interlaced.png", 4100, 4100, {PNG_COLOR_TYPE_GRAY, 1, true, {}},
                 std::vector<uint8_t>(513 * 4100, 0));
    fs::create_directory(dir + "/taken");
    const std::set<std::string> before = Entries(dir);

    const std::string d = dir + "/";
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{"stereo", d + "missing.sav", d + "out.png"}, "no such file"},
        {{"stereo", d + "short.sav", d + "out.png"}, "not a drawing file"},
        {{"depthmap", d + "short.sav", d + "out.png"}, "not a drawing file"},
        {{"depthmap", d + "taken", d + "out.png"}, "is a directory"},
        {{"depth", d + "missing.png", d + "out.sav"}, "cannot open"},
        {{"depth", d + "truncated.png", d + "out.sav"}, "not a readable PNG"},
        {{"depth", d + "damaged.png", d + "out.sav"}, "not a readable PNG"},
        {{"depth", d + "text.png", d + "out.sav"}, "not a readable PNG"},
        {{"stereo-map", d + "damaged.png", d + "out.png"}, "not a readable PNG"},
        {{"stereo-map", d + "cut.png", d + "out.png"}, "cut short"},
        {{"stereo-map", d + "toowide.png", d + "out.png"},
         "20001 x 1 pixels, more than 20000 a side"},
        {{"depth", d + "toowide.png", d + "out.sav"}, "20001 x 1 pixels, more than 20000 a side"},
        {{"stereo-map", d + "interlaced.png", d + "out.png"}, "save it without interlacing"},
        {{"depth", d + "good.png", d + "no/such/dir/out.sav"}, "cannot write"},
        {{"depth", d + "good.png", d + "taken"}, "cannot write"},
        {{"stereo", d + "good.sav", d + "taken", "--seed", "1"}, "cannot write"},
        {{"stereo", d + "good.sav", d + "no/dir/out.png", "--seed", "1"}, "cannot write"},
        {{"depthmap", d + "good.sav", d + "taken"}, "cannot write"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const int code = RenderMain(c.Args);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1) << c.Args[0] << " " << c.Args[1];
        EXPECT_NE(err.find(c.Says), std::string::npos) << err;
        EXPECT_EQ(Entries(dir), before) << c.Args[0] << " " << c.Args[1];
    }
    // A map of the largest side is taken.
    WriteTestPng(d + "widest.png", 20000, 1, {}, std::vector<uint8_t>(20000, 200));
    EXPECT_EQ(RenderMain({"stereo-map", d + "widest.png", d + "widest-out.png", "--seed", "1"}), 0);
    const PngPicture widest = ReadPng(d + "widest-out.png");
    EXPECT_EQ(widest.Width, 20080);
    EXPECT_EQ(widest.Height, 80);
    fs::remove(d + "widest.png");
    fs::remove(d + "widest-out.png");
    // The binary gives the same exit codes.
    EXPECT_EQ(RunRenderBinary("stereo '" + d + "missing.sav' '" + d + "out.png'"), 1);
    EXPECT_EQ(RunRenderBinary("stereo"), 2);
    EXPECT_EQ(RunRenderBinary("--help"), 0);
    EXPECT_EQ(Entries(dir), before);
}

// A picture's writer that goes before its picture is finished, at any row, leaves its output as it
// was: no file where there was none, the old bytes where there was one. Finished, it is written.
TEST(RenderWriters, APictureLeftUnfinishedLeavesItsOutputAsItWas) {
    const std::vector<PngColor> palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
    const std::vector<uint8_t> row(16, 2), old = {'o', 'l', 'd'};
    const int height = 4;
    for (const bool gif : {false, true}) {
        for (const bool existing : {false, true}) {
            for (int rows = 0; rows <= height; ++rows) {
                SCOPED_TRACE(::testing::Message()
                             << (gif ? "GIF" : "PNG") << (existing ? ", over a file" : "") << ", "
                             << rows << " rows");
                TempDir dir;
                const std::string name = dir.Path + (gif ? "/out.gif" : "/out.png");
                if (existing) WriteFileBytes(name, old);
                const auto write = [&](bool finish) {
                    PngRowWriter png;
                    GifRowWriter animation;
                    if (gif) {
                        ASSERT_FALSE(BeginGifRows(animation, name, 16, height, palette));
                        ASSERT_FALSE(BeginGifFrame(animation, 10));
                    } else {
                        ASSERT_FALSE(BeginPngRows(png, name, 16, height, palette));
                    }
                    // Moved while it is written: the new owner goes on with it.
                    PngRowWriter pngTaker = std::move(png);
                    GifRowWriter gifTaker = std::move(animation);
                    for (int y = 0; y < rows; ++y) {
                        ASSERT_FALSE(gif ? WriteGifRow(gifTaker, row.data())
                                         : WritePngRow(pngTaker, row.data()));
                    }
                    if (finish) {
                        EXPECT_FALSE(gif ? FinishGifRows(gifTaker) : FinishPngRows(pngTaker));
                    }
                };
                write(false);
                if (existing) {
                    EXPECT_EQ(ReadFileBytes(name), old);
                } else {
                    EXPECT_FALSE(fs::exists(name));
                }
                EXPECT_EQ(Entries(dir.Path).size(), existing ? 1u : 0u);
                if (rows == height) {
                    write(true);
                    EXPECT_NE(ReadFileBytes(name), old);
                }
            }
        }
    }
}
