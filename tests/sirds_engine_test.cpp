// The stereogram engine against its geometry: separations at the two planes, links on a staircase,
// hidden surfaces at a step, the same bytes on any number of threads, the whole-pixel picture
// against one the test links for itself, guide marks, and the settings it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sirds/sirds.h"

namespace {

// A depth map of `steps` treads rising from the far plane (left) to the near plane (right), each
// column of a tread at one depth, the same on every row.
std::vector<float> Staircase(int width, int height, int steps) {
    std::vector<float> depth(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            depth[static_cast<size_t>(y) * width + x] =
                static_cast<float>(x * steps / width) / static_cast<float>(steps - 1);
    return depth;
}

// A depth map with round hills and a sharp-edged block: depths that vary within a row and across
// rows, with steps that hide surfaces from one eye.
std::vector<float> Hills(int width, int height) {
    std::vector<float> depth(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x - width * 0.35) / (width * 0.2);
            const double dy = (y - height * 0.5) / (height * 0.4);
            double z = std::max(0.0, 1 - dx * dx - dy * dy);
            if (x > width * 0.65 && x < width * 0.8 && y > height / 4 && y < height * 3 / 4)
                z = 0.9;
            depth[static_cast<size_t>(y) * width + x] = static_cast<float>(z);
        }
    return depth;
}

std::vector<uint8_t> Render(const SirdsSettings& settings, const std::vector<float>& depth,
                            int width, int threads) {
    const int height = static_cast<int>(depth.size() / width);
    std::vector<uint8_t> out(depth.size());
    EXPECT_EQ(RenderSirdsRows(settings, depth.data(), width, height, 0, out.data(), threads),
              SirdsError::None);
    return out;
}

// True when following the links from a reaches b.
bool Linked(const std::vector<int32_t>& same, int a, int b) {
    while (a < b && same[a] != a) a = same[a];
    return a == b;
}

TEST(SirdsGeometry, SeparationAtTheTwoPlanesForTheDefaults) {
    // E = 2.5 in x 100 dpi = 250 pixels; far: E / 2; near: (1 - mu) E / (2 - mu) with mu 0.333.
    const SirdsSettings settings;
    struct Case {
        double Z;
        int Scale;
        int Separation;
    };
    for (const Case& c : {Case{0, 1, 125}, Case{1, 1, 100}, Case{0, 4, 500}, Case{1, 4, 400}}) {
        EXPECT_EQ(SirdsSeparation(settings, c.Z, c.Scale), c.Separation)
            << "z " << c.Z << " scale " << c.Scale;
    }
}

TEST(SirdsRender, SymmetricLinksJoinEqualPixelsOnEveryRowOfAStaircase) {
    constexpr int Width = 1200, Height = 24, Steps = 6;
    const std::vector<float> depth = Staircase(Width, Height, Steps);
    for (int colors : {2, 16}) {
        SirdsSettings settings;
        settings.Oversample = 1;
        settings.Colors = colors;
        settings.Seed = 11;
        const std::vector<uint8_t> out = Render(settings, depth, Width, 1);
        for (int y = 0; y < Height; ++y) {
            int checked = 0;
            for (int x = 0; x < Width; ++x) {
                const float z = depth[static_cast<size_t>(y) * Width + x];
                const int s = SirdsSeparation(settings, z);
                const int left = x - s / 2, right = left + s;
                if (left < 0 || right >= Width) continue;
                // Only points whose tread reaches past both ends of the link: nothing can hide
                // them.
                const int tread = Width / Steps;
                if (left / tread != x / tread || right / tread != x / tread) continue;
                ++checked;
                ASSERT_EQ(out[static_cast<size_t>(y) * Width + left],
                          out[static_cast<size_t>(y) * Width + right])
                    << "colours " << colors << " row " << y << " x " << x << " s " << s;
            }
            EXPECT_GT(checked, Width / 4) << "row " << y;
        }
    }
}

TEST(SirdsLinks, APointHiddenFromOneEyeBehindAStepIsNotLinked) {
    // The near plane on x < 300, the far plane from 300 on. The left eye's ray from a far point x
    // climbs 4 / (mu E) a pixel (1 / 20.8 here), so it is still below the near plane over x - t
    // for t <= 20: far points 300..319 are hidden from the left eye, 320 on are seen by both.
    constexpr int Width = 600, Step = 300;
    const SirdsSettings settings;
    std::vector<float> z(Width);
    for (int x = 0; x < Width; ++x) z[x] = x < Step ? 1.0f : 0.0f;
    std::vector<int32_t> same(Width);
    LinkSirdsRow(settings, z.data(), Width, 1, same.data());
    for (int x = 200; x < 420; ++x) {
        const int s = SirdsSeparation(settings, z[x]);
        const int left = x - s / 2, right = left + s;
        const bool hidden = x >= Step && x < Step + 20;
        EXPECT_EQ(Linked(same, left, right), !hidden) << "point " << x;
    }
}

TEST(SirdsRender, TheSameSeedGivesTheSameBytesOnOneAndEightThreads) {
    constexpr int Width = 500, Height = 97;
    const std::vector<float> depth = Hills(Width, Height);
    SirdsSettings settings;
    settings.Seed = 1234;
    settings.Colors = 5;
    const std::vector<uint8_t> one = Render(settings, depth, Width, 1);
    EXPECT_EQ(Render(settings, depth, Width, 8), one);
    EXPECT_EQ(Render(settings, depth, Width, 0), one);

    // Rows one at a time, from the bottom up and in a block starting part way, give them too.
    std::vector<uint8_t> streamed(one.size());
    SirdsRowWork work;
    for (int y = Height - 1; y >= 0; --y) {
        const size_t offset = static_cast<size_t>(y) * Width;
        ASSERT_EQ(RenderSirdsRow(settings, depth.data() + offset, Width, y,
                                 streamed.data() + offset, work),
                  SirdsError::None);
    }
    EXPECT_EQ(streamed, one);
    std::vector<uint8_t> block(static_cast<size_t>(10) * Width);
    ASSERT_EQ(RenderSirdsRows(settings, depth.data() + 40 * Width, Width, 10, 40, block.data(), 3),
              SirdsError::None);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), one.begin() + 40 * Width));

    settings.Seed = 1235;
    EXPECT_NE(Render(settings, depth, Width, 8), one);
}

// The paper's links, as plainly as they can be written, on a row of `samples` depths at `scale`
// samples a pixel: for every point, its separation, the hidden-surface walk and the merge of its
// link into the chains.
std::vector<int> PlainLinks(const SirdsSettings& settings, const float* depth, int samples,
                            int scale) {
    const double mu = settings.DepthOfField,
                 e = settings.EyeSeparationInches * settings.Dpi * scale;
    std::vector<double> z(samples);
    for (int x = 0; x < samples; ++x) z[x] = depth[x];
    std::vector<int> same(samples);
    for (int x = 0; x < samples; ++x) same[x] = x;
    for (int x = 0; x < samples; ++x) {
        const int s = static_cast<int>(std::lround((1 - mu * z[x]) * e / (2 - mu * z[x])));
        int left = x - s / 2, right = left + s;
        if (left < 0 || right >= samples) continue;
        bool visible = true;
        double zt = z[x];
        for (int t = 1; visible && zt < 1 && x - t >= 0 && x + t < samples; ++t) {
            zt = z[x] + 2 * (2 - mu * z[x]) * t / (mu * e);
            visible = z[x - t] < zt && z[x + t] < zt;
        }
        if (!visible) continue;
        for (int l = same[left]; l != left && l != right; l = same[left]) {
            if (l < right) {
                left = l;
            } else {
                same[left] = right;
                left = right;
                right = l;
            }
        }
        same[left] = right;
    }
    return same;
}

// The whole-pixel picture: the plain links, then the colours from right to left, a pixel with no
// partner on its right taking its own random dot.
std::vector<uint8_t> WholePixelRow(const SirdsSettings& settings, const float* depth, int width,
                                   int y) {
    const std::vector<int> same = PlainLinks(settings, depth, width, 1);
    std::vector<uint8_t> dots(width), row(width);
    SirdsRowDots(settings, y, width, dots.data());
    for (int x = width - 1; x >= 0; --x) row[x] = same[x] == x ? dots[x] : row[same[x]];
    return row;
}

// The engine works the links out once for each run of equal depth; they are the plain ones, sample
// for sample, at any scale: on smooth hills, on steps that hide surfaces, and on a row whose every
// sample has a depth of its own.
TEST(SirdsLinks, LinksWorkedOutByRunsAreThePlainOnesAtEveryScale) {
    constexpr int Width = 640;
    const std::vector<float> hills = Hills(Width, 3);
    std::vector<float> steps(Width), jagged(Width * 3);
    for (int x = 0; x < Width; ++x) steps[x] = static_cast<float>((x / 50) % 3) / 2.0f;
    for (int i = 0; i < Width * 3; ++i) jagged[i] = static_cast<float>((i * 7919) % 101) / 100.0f;
    struct Case {
        const char* Name;
        std::vector<float> Pixels;  // one depth a pixel, or for "jagged" one a sample
        bool PerSample;
    };
    const Case cases[] = {{"hills", {hills.begin() + Width, hills.begin() + 2 * Width}, false},
                          {"steps", steps, false},
                          {"jagged", jagged, true}};
    for (const Case& c : cases) {
        for (int scale : {1, 3, 4}) {
            if (c.PerSample && scale != 3) continue;
            std::vector<float> z;
            for (float v : c.Pixels) z.insert(z.end(), c.PerSample ? 1 : scale, v);
            SirdsSettings settings;
            if (c.PerSample) settings.Dpi = 40;  // a separation within the row's 640 pixels
            std::vector<int32_t> same(z.size());
            LinkSirdsRow(settings, z.data(), static_cast<int>(z.size()), scale, same.data());
            const std::vector<int> plain =
                PlainLinks(settings, z.data(), static_cast<int>(z.size()), scale);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), same.begin()))
                << c.Name << " at scale " << scale;
        }
    }
}

// Whole pixels against the plain links of the depth the engine gives each value (SirdsDepth): for
// either viewing, either way of reading the depth, and values outside 0..1 or not numbers among
// the hills' (which the engine takes as they come, a row at a time, each pixel its own sample).
TEST(SirdsRender, OversamplingOnceIsTheWholePixelPicture) {
    constexpr int Width = 640, Height = 60;
    std::vector<float> depth = Hills(Width, Height);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.5f,  -0.0f,     1.5f,
                         std::numeric_limits<float>::infinity(),  1e-30f, 0.9999999f};
    for (size_t i = 0; i < depth.size(); i += 37) depth[i] = odd[i / 37 % std::size(odd)];
    for (const auto& [crossEyed, invert] : {std::pair{false, false}, std::pair{true, false},
                                            std::pair{false, true}, std::pair{true, true}}) {
        SirdsSettings settings;
        settings.Oversample = 1;
        settings.Seed = 99;
        settings.CrossEyed = crossEyed;
        settings.InvertDepth = invert;
        const std::vector<uint8_t> out = Render(settings, depth, Width, 4);
        std::vector<float> z(Width);
        for (int y = 0; y < Height; ++y) {
            const size_t offset = static_cast<size_t>(y) * Width;
            for (int x = 0; x < Width; ++x) {
                z[x] = static_cast<float>(SirdsDepth(settings, depth[offset + x]));
            }
            const std::vector<uint8_t> expected = WholePixelRow(settings, z.data(), Width, y);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + offset))
                << "row " << y << ", crossed " << crossEyed << ", inverted " << invert;
        }
        // The default oversampling is a different picture of the same map.
        settings.Oversample = 4;
        EXPECT_NE(Render(settings, depth, Width, 4), out);
    }
}

// The correlation of each pixel with its right neighbour over the columns [x0, x1) of a picture,
// all rows together: about 0 for independent dots, towards 1 where dots are drawn out into dashes.
double NeighbourCorrelation(const std::vector<uint8_t>& pixels, int width, int x0, int x1) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
    for (size_t row = 0; row < pixels.size(); row += width)
        for (int x = x0; x + 1 < x1; ++x) {
            const double a = pixels[row + x], b = pixels[row + x + 1];
            sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b, n += 1;
        }
    const double cov = sab / n - (sa / n) * (sb / n);
    return cov / std::sqrt((saa / n - (sa / n) * (sa / n)) * (sbb / n - (sb / n) * (sb / n)));
}

// On a plane an oversampled row is linked in whole pixels, every pixel to the one a whole
// separation on, the same separation along the whole row: the fine separation's whole part s0, or
// s0 + 1 on the share of rows that is its fraction (within a row or two of the picture's height),
// and never two neighbours bound to one dot.
TEST(SirdsRender, AnOversampledPlaneLinksEachRowAtOneOfTheTwoWholeSeparationsInTheFineShare) {
    constexpr int Width = 400, Height = 240;
    struct Case {
        int Oversample;
        float Depth;
    };
    for (const Case& c : {Case{2, 0.3f}, Case{3, 0.55f}, Case{4, 0.2f}, Case{4, 0.6f},
                          Case{4, 0.81f}, Case{16, 0.45f}, Case{16, 0.05f}}) {
        SirdsSettings settings;
        settings.Oversample = c.Oversample;
        const int fine = SirdsSeparation(settings, c.Depth, c.Oversample);
        const int s0 = fine / c.Oversample, part = fine % c.Oversample;
        const std::vector<float> depth(Width, c.Depth);
        std::vector<int32_t> source(Width);
        SirdsRowWork work;
        int longer = 0;
        for (int y = 0; y < Height; ++y) {
            ASSERT_EQ(RenderSirdsSourceRow(settings, depth.data(), Width, y, source.data(), work),
                      SirdsError::None);
            const auto linkedAt = [&](int s) {
                for (int x = 0; x + s < Width; ++x)
                    if (source[x] != source[x + s]) return false;
                return true;
            };
            const bool atS1 = linkedAt(s0 + 1);
            ASSERT_TRUE(atS1 || linkedAt(s0)) << "K " << c.Oversample << ", row " << y;
            ASSERT_FALSE(atS1 && part == 0) << "K " << c.Oversample << ", row " << y;
            longer += atS1;
            for (int x = 0; x + 1 < Width; ++x)
                ASSERT_NE(source[x], source[x + 1]) << "K " << c.Oversample << ", row " << y;
        }
        EXPECT_NEAR(longer, static_cast<double>(Height) * part / c.Oversample, 2.0)
            << "K " << c.Oversample << ", depth " << c.Depth << ": " << part << "/" << c.Oversample;
    }
}

// Oversampled dots stay dots across the whole of a wide row: on a flat plane the neighbours of
// every stretch of columns, the leftmost (most links from the row's free end) as well as the
// rightmost, are as unlike each other as in the whole-pixel picture, give or take 0.15.
TEST(SirdsRender, OversampledDotsAreNoMoreAlikeThanWholePixelOnesAnywhereOnAWideRow) {
    struct Case {
        int Width, Height, Colors;
    };
    for (const Case& c : {Case{1600, 40, 2}, Case{8000, 12, 2}, Case{8000, 12, 16}}) {
        const std::vector<float> depth(static_cast<size_t>(c.Width) * c.Height, 109 / 255.0f);
        SirdsSettings settings;
        settings.Seed = 1;
        settings.Colors = c.Colors;
        settings.Oversample = 1;
        const std::vector<uint8_t> whole = Render(settings, depth, c.Width, 4);
        settings.Oversample = 4;
        const std::vector<uint8_t> fine = Render(settings, depth, c.Width, 4);
        constexpr int Stretch = 500;
        for (int x0 = 0; x0 < c.Width; x0 += Stretch) {
            const int x1 = std::min(c.Width, x0 + Stretch);
            EXPECT_LT(NeighbourCorrelation(fine, c.Width, x0, x1),
                      NeighbourCorrelation(whole, c.Width, x0, x1) + 0.15)
                << c.Width << " wide in " << c.Colors << " colours, columns " << x0 << ".."
                << x1 - 1;
        }
    }
}

TEST(SirdsRender, DepthInputIsInvertedByTheFlagAndByCrossedEyes) {
    SirdsSettings settings;
    EXPECT_DOUBLE_EQ(SirdsDepth(settings, 0.25f), 0.25);
    EXPECT_DOUBLE_EQ(SirdsDepth(settings, 2.0f), 1.0);
    EXPECT_DOUBLE_EQ(SirdsDepth(settings, std::numeric_limits<float>::quiet_NaN()), 0.0);
    settings.InvertDepth = true;
    EXPECT_DOUBLE_EQ(SirdsDepth(settings, 0.25f), 0.75);
    settings.CrossEyed = true;
    EXPECT_DOUBLE_EQ(SirdsDepth(settings, 0.25f), 0.25);
    settings.InvertDepth = false;
    EXPECT_DOUBLE_EQ(SirdsDepth(settings, 0.25f), 0.75);

    const uint8_t bytes[3] = {0, 51, 255};
    const uint16_t words[3] = {0, 13107, 65535};
    float from8[3], from16[3];
    SirdsDepthFrom8(bytes, 3, from8);
    SirdsDepthFrom16(words, 3, from16);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(from8[i], i == 0 ? 0.0f : i == 1 ? 0.2f : 1.0f);
        EXPECT_FLOAT_EQ(from16[i], from8[i]);
    }
}

// The dots of N colours are the row's draws u times N, floored: for a power of two the draws' top
// bits, the dots of 256 colours shifted down; for any other N between the floors of the least and
// the most that a draw of that 256-colour dot can give.
TEST(SirdsDots, NColoursAreTheSameDrawsTimesN) {
    constexpr int Width = 5000;
    SirdsSettings settings;
    settings.Seed = 11;
    settings.Colors = 256;
    std::vector<uint8_t> fine(Width), dots(Width);
    SirdsRowDots(settings, 3, Width, fine.data());
    for (int n : {2, 4, 16, 128, 3, 7, 100, 255}) {
        settings.Colors = n;
        SirdsRowDots(settings, 3, Width, dots.data());
        for (int x = 0; x < Width; ++x) {
            const int least = fine[x] * n / 256, most = ((fine[x] + 1) * n - 1) / 256;
            ASSERT_GE(dots[x], least) << n << " colours, pixel " << x;
            ASSERT_LE(dots[x], most) << n << " colours, pixel " << x;
            if ((n & (n - 1)) == 0) {
                ASSERT_EQ(dots[x], least) << n << " colours, pixel " << x;
            }
        }
    }
}

TEST(SirdsDots, NColoursAreTheFirstNOfAPaletteOfDifferentColours) {
    const SirdsColor black = SirdsPalette(0), white = SirdsPalette(1);
    EXPECT_EQ(black.R + black.G + black.B, 0);
    EXPECT_EQ(white.R + white.G + white.B, 3 * 255);
    std::set<std::tuple<int, int, int>> colours;
    for (int i = 0; i < MaxSirdsColors; ++i) {
        const SirdsColor c = SirdsPalette(i);
        colours.insert({c.R, c.G, c.B});
    }
    EXPECT_EQ(colours.size(), 256u);

    constexpr int Width = 20000;
    for (int n : {2, 3, 16, 256}) {
        SirdsSettings settings;
        settings.Colors = n;
        std::vector<uint8_t> dots(Width);
        SirdsRowDots(settings, 7, Width, dots.data());
        std::vector<int> seen(256);
        for (uint8_t d : dots) ++seen[d];
        for (int c = 0; c < 256; ++c) {
            if (c < n)
                EXPECT_GT(seen[c], Width / n / 2) << n << " colours, colour " << c;
            else
                EXPECT_EQ(seen[c], 0) << n << " colours, colour " << c;
        }
        // Each row its own dots.
        std::vector<uint8_t> next(Width);
        SirdsRowDots(settings, 8, Width, next.data());
        EXPECT_NE(next, dots) << n << " colours";
    }
}

// Rows of 8-bit depth, linked from the bytes by the threads that render them, give the bytes of
// the depth SirdsDepthFrom8 makes of them, dots or sources, whole pixels or oversampled, the depth
// flipped or not, on any number of threads; and so still when the same work renders under other
// settings after (what it keeps for one setting's 8-bit values must not serve another's). The
// last rows are noise, a new value at almost every pixel.
TEST(SirdsRender, RowsFrom8BitDepthAreTheRowsOfTheirDepth) {
    constexpr int Width = 500, Height = 30;
    const std::vector<float> hills = Hills(Width, Height);
    std::vector<uint8_t> values(hills.size());
    for (size_t i = 0; i < hills.size(); ++i) values[i] = static_cast<uint8_t>(hills[i] * 255);
    uint32_t noise = 12345;
    for (size_t i = values.size() - 4 * Width; i < values.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        values[i] = static_cast<uint8_t>(noise >> 24);
    }
    std::vector<float> depth(values.size());
    SirdsDepthFrom8(values.data(), static_cast<int>(values.size()), depth.data());
    SirdsRowsWork kept(1);  // renders every case in turn
    for (const auto& [oversample, threads, invert, crossEyed, mu] :
         {std::tuple{1, 1, false, false, 0.333}, std::tuple{4, 1, false, false, 0.333},
          std::tuple{4, 5, false, false, 0.333}, std::tuple{3, 8, false, false, 0.333},
          std::tuple{4, 1, true, false, 0.333}, std::tuple{1, 3, false, true, 0.333},
          std::tuple{2, 1, true, true, 0.333}, std::tuple{2, 1, true, true, 0.5}}) {
        SirdsSettings settings;
        settings.Oversample = oversample;
        settings.InvertDepth = invert;
        settings.CrossEyed = crossEyed;
        settings.DepthOfField = mu;
        settings.Seed = 4;
        SirdsRowsWork work(threads);
        std::vector<uint8_t> want(values.size()), got(values.size());
        std::vector<int32_t> wantSources(values.size()), gotSources(values.size());
        ASSERT_EQ(RenderSirdsRows(settings, depth.data(), Width, Height, 9, want.data(), work),
                  SirdsError::None);
        ASSERT_EQ(RenderSirdsRowsFrom8(settings, values.data(), Width, Height, 9, got.data(), work),
                  SirdsError::None);
        EXPECT_EQ(got, want) << "oversample " << oversample << ", threads " << threads;
        std::fill(got.begin(), got.end(), uint8_t{0});
        ASSERT_EQ(RenderSirdsRowsFrom8(settings, values.data(), Width, Height, 9, got.data(), kept),
                  SirdsError::None);
        EXPECT_EQ(got, want) << "kept work, oversample " << oversample << ", invert " << invert
                             << ", cross-eyed " << crossEyed << ", depth " << mu;
        ASSERT_EQ(RenderSirdsSourceRows(settings, depth.data(), Width, Height, 9,
                                        wantSources.data(), work),
                  SirdsError::None);
        ASSERT_EQ(RenderSirdsSourceRowsFrom8(settings, values.data(), Width, Height, 9,
                                             gotSources.data(), work),
                  SirdsError::None);
        EXPECT_EQ(gotSources, wantSources)
            << "oversample " << oversample << ", threads " << threads;
    }
}

// A texture needs, for each pixel, the free pixel whose colour it carries: the dots' picture is
// exactly the dots taken at those pixels, which lie on the row at or right of the pixel, and the
// same on any number of threads.
TEST(SirdsTexture, EachPixelCarriesTheColourOfTheFreePixelItIsLinkedTo) {
    constexpr int Width = 700, Height = 40;
    const std::vector<float> depth = Hills(Width, Height);
    for (const auto& [oversample, crossEyed] :
         {std::tuple{1, false}, std::tuple{4, false}, std::tuple{3, true}}) {
        SirdsSettings settings;
        settings.Oversample = oversample;
        settings.CrossEyed = crossEyed;
        settings.Colors = 16;
        settings.Seed = 5;
        std::vector<uint8_t> colours(depth.size());
        std::vector<int32_t> sources(depth.size()), eight(depth.size());
        ASSERT_EQ(RenderSirdsRows(settings, depth.data(), Width, Height, 0, colours.data(), 1),
                  SirdsError::None);
        ASSERT_EQ(
            RenderSirdsSourceRows(settings, depth.data(), Width, Height, 0, sources.data(), 1),
            SirdsError::None);
        ASSERT_EQ(RenderSirdsSourceRows(settings, depth.data(), Width, Height, 0, eight.data(), 8),
                  SirdsError::None);
        EXPECT_EQ(eight, sources);
        std::vector<uint8_t> dots(Width);
        int linked = 0;
        for (int y = 0; y < Height; ++y) {
            SirdsRowDots(settings, y, Width, dots.data());
            for (int x = 0; x < Width; ++x) {
                const size_t i = static_cast<size_t>(y) * Width + x;
                ASSERT_GE(sources[i], x) << x << "," << y;
                ASSERT_LT(sources[i], Width) << x << "," << y;
                ASSERT_EQ(colours[i], dots[sources[i]]) << x << "," << y;
                if (sources[i] != x) ++linked;
            }
        }
        EXPECT_GT(linked, Width * Height / 2);
    }
    SirdsSettings settings;
    EXPECT_EQ(SirdsTileWidth(settings), 125);  // the far plane's separation
    settings.CrossEyed = true;
    EXPECT_EQ(SirdsTileWidth(settings), 100);  // the background lies on the near plane
    std::vector<int32_t> unused(10);
    settings.Oversample = 0;
    EXPECT_EQ(RenderSirdsSourceRows(settings, depth.data(), 10, 1, 0, unused.data(), 1),
              SirdsError::Oversample);
}

TEST(SirdsGuide, TwoMarksTheFarPlanesSeparationApartAboveThePicture) {
    SirdsSettings settings;
    EXPECT_EQ(SirdsGuideRows(settings), 0);
    settings.GuideMarks = true;
    constexpr int Width = 400;
    const int rows = SirdsGuideRows(settings);
    ASSERT_GT(rows, 0);
    std::vector<int> firstColumns;
    for (int r = 0; r < rows; ++r) {
        std::vector<uint8_t> row(Width, 7);
        RenderSirdsGuideRow(settings, Width, r, row.data());
        std::vector<int> starts;
        for (int x = 0; x < Width; ++x) {
            ASSERT_LE(row[x], 1);
            if (row[x] == 1 && (x == 0 || row[x - 1] == 0)) starts.push_back(x);
        }
        if (starts.empty()) continue;
        ASSERT_EQ(starts.size(), 2u) << "row " << r;
        EXPECT_EQ(starts[1] - starts[0], SirdsSeparation(settings, 0)) << "row " << r;
        firstColumns.push_back(starts[0]);
    }
    EXPECT_FALSE(firstColumns.empty());
    EXPECT_LT(static_cast<int>(firstColumns.size()), rows);  // a margin of colour 0 about them
}

// The background is the input's far value: black, or white in a picture darker nearer. The
// marks and a texture's width follow it, whichever way the depth is read and viewed.
TEST(SirdsGuide, MarksAndTileWidthStandForTheBackgroundOfAnInvertedInputToo) {
    struct Case {
        bool CrossEyed, Invert;
        int Separation;
    };
    for (const Case c : {Case{false, false, 125}, Case{false, true, 125}, Case{true, false, 100},
                         Case{true, true, 100}}) {
        SirdsSettings settings;
        settings.GuideMarks = true;
        settings.CrossEyed = c.CrossEyed;
        settings.InvertDepth = c.Invert;
        EXPECT_EQ(SirdsTileWidth(settings), c.Separation) << c.CrossEyed << c.Invert;
        constexpr int Width = 400;
        std::vector<uint8_t> row(Width);
        RenderSirdsGuideRow(settings, Width, SirdsGuideRows(settings) / 2, row.data());
        std::vector<int> starts;
        for (int x = 0; x < Width; ++x)
            if (row[x] == 1 && (x == 0 || row[x - 1] == 0)) starts.push_back(x);
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[1] - starts[0], c.Separation) << c.CrossEyed << c.Invert;
    }
}

TEST(SirdsSettingsCheck, OutOfRangeNumbersAreRefusedWithTheirReason) {
    struct Case {
        const char* Name;
        SirdsSettings Settings;
        int Width;
        SirdsError Error;
    };
    const auto with = [](auto change) {
        SirdsSettings s;
        change(s);
        return s;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"defaults", SirdsSettings{}, 800, SirdsError::None},
        {"dpi 0", with([](SirdsSettings& s) { s.Dpi = 0; }), 800, SirdsError::Dpi},
        {"dpi NaN", with([&](SirdsSettings& s) { s.Dpi = nan; }), 800, SirdsError::Dpi},
        {"dpi 20000", with([](SirdsSettings& s) { s.Dpi = 20000; }), 800, SirdsError::Dpi},
        {"eye 0.1", with([](SirdsSettings& s) { s.EyeSeparationInches = 0.1; }), 800,
         SirdsError::EyeSeparation},
        {"eye -2.5", with([](SirdsSettings& s) { s.EyeSeparationInches = -2.5; }), 800,
         SirdsError::EyeSeparation},
        {"eye 5 px", with([](SirdsSettings& s) {
             s.Dpi = 10;
             s.EyeSeparationInches = 0.5;
         }),
         800, SirdsError::EyePixels},
        {"mu 0", with([](SirdsSettings& s) { s.DepthOfField = 0; }), 800, SirdsError::DepthOfField},
        {"mu 1", with([](SirdsSettings& s) { s.DepthOfField = 1; }), 800, SirdsError::DepthOfField},
        {"oversample 0", with([](SirdsSettings& s) { s.Oversample = 0; }), 800,
         SirdsError::Oversample},
        {"oversample 17", with([](SirdsSettings& s) { s.Oversample = 17; }), 800,
         SirdsError::Oversample},
        {"colours 1", with([](SirdsSettings& s) { s.Colors = 1; }), 800, SirdsError::Colors},
        {"colours 257", with([](SirdsSettings& s) { s.Colors = 257; }), 800, SirdsError::Colors},
        {"width 0", SirdsSettings{}, 0, SirdsError::Width},
        {"width 65537", SirdsSettings{}, 65537, SirdsError::Width},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSirdsSettings(c.Settings, c.Width), c.Error) << c.Name;
        if (c.Error == SirdsError::None) continue;
        EXPECT_NE(std::string(SirdsErrorText(c.Error)), SirdsErrorText(SirdsError::None)) << c.Name;
        // Nothing is rendered with settings that are refused.
        std::vector<float> depth(8, 0.5f);
        std::vector<uint8_t> out(8, 77);
        SirdsRowWork work;
        const int width = c.Width == 800 ? 8 : c.Width;
        EXPECT_EQ(RenderSirdsRow(c.Settings, depth.data(), width, 0, out.data(), work), c.Error)
            << c.Name;
        EXPECT_EQ(out, std::vector<uint8_t>(8, 77)) << c.Name;
    }
    EXPECT_EQ(std::string(SirdsErrorText(SirdsError::Oversample)),
              "the oversampling must be a whole number from 1 to 16");
    std::vector<uint8_t> out(8);
    EXPECT_EQ(RenderSirdsRows(SirdsSettings{}, nullptr, 8, 0, 0, out.data(), -1),
              SirdsError::Threads);
}

}  // namespace
