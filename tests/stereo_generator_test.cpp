// The stereogram generator against its rules: the dot field, the guide marks and the depth pass,
// checked against a picture the test works out for itself from the same random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/graph.h"
#include "shell/shell.h"
#include "state/screen_setup.h"
#include "stereo/random.h"
#include "stereo/stereogram.h"
#include "test_support.h"

namespace {

using Picture = std::vector<uint8_t>;  // 640 x 350 colour indices, rows top first

uint8_t& At(Picture& p, int x, int y) {
    return p[static_cast<size_t>(y) * 640 + x];
}
uint8_t At(const Picture& p, int x, int y) {
    return p[static_cast<size_t>(y) * 640 + x];
}

Picture CopyPage(int16_t page) {
    const uint8_t* pixels = PagePixels(page);
    return Picture(pixels, pixels + 640 * 350);
}

// The guide marks: the outlines of (279, 46)-(281, 48) and (359, 46)-(361, 48).
bool IsGuideMarkPixel(int x, int y) {
    for (int left : {279, 359}) {
        if (x >= left && x <= left + 2 && y >= 46 && y <= 48 && !(x == left + 1 && y == 47))
            return true;
    }
    return false;
}

// The picture the rules give for this canvas (page 0) and seed, worked out in plain ints: the
// tile from 6,400 draws taken x outer, y inner; the field at (80..559, 55..294); the marks; then
// the sweep from column 608 to 208, each column top to bottom.
Picture ExpectedPicture(const Picture& page0, uint32_t seed) {
    Randomize(seed);
    std::array<std::array<uint8_t, 80>, 80> tile{};
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 80; ++y) tile[x][y] = Random() < 0.5 ? 0 : 15;
    Picture p(640 * 350, 0);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            if (x >= 80 && x <= 559 && y >= 55 && y <= 294)
                At(p, x, y) = tile[(x - 80) % 80][(y - 55) % 80];
            if (IsGuideMarkPixel(x, y)) At(p, x, y) = 15;
        }
    for (int x = 608; x >= 208; --x)
        for (int y = 25; y <= 265; ++y) {
            const int a = At(page0, x, y);
            if (a == 0) continue;
            const int tx = x - 208 + 79, ty = y - 25 + 54;
            const int copies = (x - 208) / 80 + 1;
            const uint8_t d = At(p, tx, ty);
            for (int l = 1; l <= copies; ++l) At(p, (16 - a) + tx - (l - 1) * 80, ty) = d;
        }
    return p;
}

// The pixels where two pictures differ, the first few of them named.
int Mismatches(const Picture& p, const Picture& expected) {
    int mismatches = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (At(p, x, y) != At(expected, x, y) && ++mismatches <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    return mismatches;
}

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphicsInProcess();
        ASSERT_EQ(GraphResult(), grOk);
        CenterX = 319;
        CenterY = 174;
        ShiftScale = 1;
    }
    void TearDown() override { CloseGraph(); }

    static void Paint(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
        SetActivePage(0);
        for (int16_t y = y1; y <= y2; ++y)
            for (int16_t x = x1; x <= x2; ++x) PutPixel(x, y, color);
    }

    // What the result view sees to before each call: page 1 active, visible and black.
    static Picture Generate(uint32_t seed) {
        SetActivePage(1);
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
        SetVisualPage(1);
        SetColor(4);
        Randomize(seed);
        GenerateStereogram();
        return CopyPage(1);
    }
};

// The generator works the origin out from the screen it finds; on the program's screen that is
// the fixed origin every other layer (the companion's renderers among them) uses.
TEST_F(GeneratorTest, OriginIsWorkedOutFromTheScreenCentre) {
    CloseGraph();
    CenterX = CenterY = 0;
    ASSERT_TRUE(EnterProgramGraphics());  // the centre as start-up works it out from the screen
    EXPECT_EQ(FieldOriginX(), 79);
    EXPECT_EQ(FieldOriginY(), 54);
    EXPECT_EQ(FieldOriginX(), FieldOrigin.X);
    EXPECT_EQ(FieldOriginY(), FieldOrigin.Y);
}

TEST_F(GeneratorTest, EmptyCanvasGivesEighteenEqualTilesAndTheGuideMarks) {
    const Picture p = Generate(11);
    EXPECT_EQ(GetActivePage(), 0);
    EXPECT_EQ(GetColor(), 15);
    int white = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inField = x >= 80 && x <= 559 && y >= 55 && y <= 294;
            const uint8_t c = At(p, x, y);
            ASSERT_TRUE(c == 0 || c == 15) << x << "," << y;
            if (inField) {
                white += c == 15;
                ASSERT_EQ(c, At(p, 80 + (x - 80) % 80, 55 + (y - 55) % 80)) << x << "," << y;
            } else {
                ASSERT_EQ(c, IsGuideMarkPixel(x, y) ? 15 : 0) << x << "," << y;
            }
        }
    // A fair coin per dot: far from all black or all white.
    EXPECT_GT(white, 480 * 240 * 4 / 10);
    EXPECT_LT(white, 480 * 240 * 6 / 10);
}

TEST_F(GeneratorTest, EveryCallDrawsANewTileWithTheSameMarks) {
    const Picture first = Generate(5);
    SetActivePage(1);
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 639, 349);
    GenerateStereogram();  // the source goes on from where the first call left it
    const Picture second = CopyPage(1);
    int differing = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            if (IsGuideMarkPixel(x, y)) {
                EXPECT_EQ(At(second, x, y), 15);
            }
            differing += At(first, x, y) != At(second, x, y);
        }
    EXPECT_GT(differing, 10000);
    EXPECT_EQ(Generate(5), first);  // one seed, one picture
}

TEST_F(GeneratorTest, DrawingGivesTheBaseFieldWithTheDepthPassAppliedInOrder) {
    // Shapes in all eight tool colours, touching every canvas edge and overlapping, so that
    // copies chain across tiles and the edge rows and columns are swept too.
    Paint(208, 25, 608, 25, 12);
    Paint(208, 265, 608, 265, 9);
    Paint(208, 25, 208, 265, 8);
    Paint(608, 25, 608, 265, 15);
    Paint(240, 60, 420, 140, 10);
    Paint(300, 100, 560, 220, 14);
    Paint(330, 150, 350, 250, 11);
    Paint(450, 40, 600, 90, 13);
    const Picture page0 = CopyPage(0);
    const Picture p = Generate(2024);
    EXPECT_EQ(CopyPage(0), page0);  // the drawing is only read
    EXPECT_EQ(GetActivePage(), 0);
    EXPECT_EQ(GetColor(), 15);
    EXPECT_EQ(Mismatches(p, ExpectedPicture(page0, 2024)), 0);
}

// Canvases of every kind, each with a few seeds, against the picture the rule gives: empty, one
// colour over the whole canvas (the tools' red and the largest shift), strokes and bars of all
// fifteen colours, noise of every colour in every pixel, and single pixels on the canvas's edges
// and corners with others just outside it, which the generator must not read.
TEST_F(GeneratorTest, EveryKindOfCanvasGivesThePictureOfTheRule) {
    std::mt19937 random(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto pixel = [](int x, int y, int c) {
        PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(c));
    };
    enum Kind { Empty, Red, ColourOne, Strokes, Noise, Edges };
    for (Kind kind : {Empty, Red, ColourOne, Strokes, Noise, Edges}) {
        SCOPED_TRACE(kind);
        SetActivePage(0);
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
        if (kind == Red) Paint(208, 25, 608, 265, 12);
        if (kind == ColourOne) Paint(208, 25, 608, 265, 1);
        if (kind == Strokes) {
            for (int i = 0; i < 60; ++i) {
                const int c = 1 + i % 15;
                const int x1 = pick(208, 608), y1 = pick(25, 265);
                const int x2 = pick(208, 608), y2 = pick(25, 265);
                if (i % 3 == 0) {
                    SetFillStyle(SolidFill, static_cast<int16_t>(c));
                    Bar(static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                        static_cast<int16_t>(std::min(x1 + pick(0, 60), 608)),
                        static_cast<int16_t>(std::min(y1 + pick(0, 40), 265)));
                } else {
                    SetColor(static_cast<int16_t>(c));
                    Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                         static_cast<int16_t>(x2), static_cast<int16_t>(y2));
                }
            }
        }
        if (kind == Noise)
            for (int y = 25; y <= 265; ++y)
                for (int x = 208; x <= 608; ++x) pixel(x, y, pick(0, 15));
        if (kind == Edges) {
            for (int i = 0; i < 40; ++i) {
                pixel(pick(208, 608), i % 2 ? 25 : 265, pick(1, 15));
                pixel(i % 2 ? 208 : 608, pick(25, 265), pick(1, 15));
            }
            for (auto [x, y] : {std::array{208, 25}, {608, 25}, {208, 265}, {608, 265}})
                pixel(x, y, pick(1, 15));
            SetFillStyle(SolidFill, 14);
            Bar(0, 0, 639, 24);
            Bar(0, 266, 639, 349);
            Bar(0, 25, 207, 265);
            Bar(609, 25, 639, 265);
        }
        const Picture page0 = CopyPage(0);
        for (int n = 0; n < 3; ++n) {
            const uint32_t seed = static_cast<uint32_t>(random());
            SCOPED_TRACE(seed);
            const uint32_t drawing = PageVersion(0);
            const Picture p = Generate(seed);
            ASSERT_EQ(CopyPage(0), page0);
            EXPECT_EQ(PageVersion(0), drawing);  // read only: the window has nothing new to show
            ASSERT_EQ(Mismatches(p, ExpectedPicture(page0, seed)), 0);
        }
    }
}

TEST_F(GeneratorTest, LoadedColoursOneToSevenShiftFifteenDownToNine) {
    const Picture base = Generate(77);
    for (int16_t a = 1; a <= 7; ++a)
        Paint(208, static_cast<int16_t>(25 + 30 * a), 608, static_cast<int16_t>(40 + 30 * a), a);
    const Picture page0 = CopyPage(0);
    const Picture p = Generate(77);
    EXPECT_EQ(p, ExpectedPicture(page0, 77));
    // Colour 1 in column 608 writes the rightmost column the generator can reach: 479 + 15.
    bool changed494 = false;
    for (int y = 0; y < 350; ++y) {
        changed494 = changed494 || At(p, 494, y) != At(base, 494, y);
        for (int x = 495; x < 640; ++x) ASSERT_EQ(At(p, x, y), At(base, x, y)) << x << "," << y;
    }
    EXPECT_TRUE(changed494);
}

// A single pixel in column 608 copies the dot at its target (479, ty) to 479 + s and then every
// 80 pixels to the left, six copies in all; nothing else changes.
TEST_F(GeneratorTest, ColumnSixHundredEightMakesSixCopies) {
    const Picture base = Generate(31);
    for (int16_t a : {int16_t{8}, int16_t{15}, int16_t{1}}) {
        SCOPED_TRACE(a);
        const int16_t y = 200;
        const int ty = y - 25 + 54;
        Paint(208, 25, 608, 265, 0);
        Paint(608, y, 608, y, a);
        const Picture p = Generate(31);
        std::vector<int> copies;
        for (int l = 1; l <= 6; ++l) copies.push_back(479 + (16 - a) - (l - 1) * 80);
        EXPECT_EQ(copies.back(), 79 + (16 - a));
        for (int y2 = 0; y2 < 350; ++y2)
            for (int x = 0; x < 640; ++x) {
                const bool isCopy =
                    y2 == ty && std::find(copies.begin(), copies.end(), x) != copies.end();
                ASSERT_EQ(At(p, x, y2), isCopy ? At(base, 479, ty) : At(base, x, y2))
                    << x << "," << y2;
            }
    }
}

// Column 208 targets column 79, left of the field and still black; row 25 targets row 54, above
// the field, which the copies leave black.
TEST_F(GeneratorTest, EdgePixelsCopyTheBlackAroundTheField) {
    const Picture base = Generate(3);
    Paint(208, 150, 208, 150, 8);  // black dot at 79 + 8
    Paint(400, 25, 400, 25, 12);   // copies of black along row 54
    const Picture p = Generate(3);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool isCopy = y == 150 - 25 + 54 && x == 87;
            ASSERT_EQ(At(p, x, y), isCopy ? 0 : At(base, x, y)) << x << "," << y;
        }
}

TEST(RandomSource, OneSeedOneSequenceOfRealsInTheUnitInterval) {
    Randomize(42);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) first.push_back(Random());
    Randomize(42);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random(), first[i]);
    Randomize(43);
    int same = 0;
    for (int i = 0; i < 1000; ++i) same += Random() == first[i];
    EXPECT_EQ(same, 0);
    Randomize(0);
    int below = 0;
    for (int i = 0; i < 100000; ++i) {
        const double r = Random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        below += r < 0.5;
    }
    EXPECT_NEAR(below, 50000, 1000);
}

}  // namespace
