// The stereogram engine: settings, geometry, links with hidden-surface removal, rows whose
// separations are finer than a pixel, dots, guide marks, and rows on threads.
#include "sirds/sirds.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "base/random_source.h"
#include "sirds/threads.h"

static bool InRange(double value, double low, double high) {
    return value >= low && value <= high;  // false for NaN
}

double SirdsEyePixels(const SirdsSettings& settings) {
    return settings.EyeSeparationInches * settings.Dpi;
}

SirdsError CheckSirdsSettings(const SirdsSettings& settings, int width) {
    if (!InRange(settings.Dpi, MinSirdsDpi, MaxSirdsDpi)) return SirdsError::Dpi;
    if (!InRange(settings.EyeSeparationInches, MinSirdsEyeInches, MaxSirdsEyeInches))
        return SirdsError::EyeSeparation;
    if (!InRange(SirdsEyePixels(settings), MinSirdsEyePixels, MaxSirdsEyePixels))
        return SirdsError::EyePixels;
    if (!InRange(settings.DepthOfField, MinSirdsDepthOfField, MaxSirdsDepthOfField))
        return SirdsError::DepthOfField;
    if (settings.Oversample < 1 || settings.Oversample > MaxSirdsOversample)
        return SirdsError::Oversample;
    if (settings.Colors < 2 || settings.Colors > MaxSirdsColors) return SirdsError::Colors;
    if (width < 1 || width > MaxSirdsWidth) return SirdsError::Width;
    return SirdsError::None;
}

const char* SirdsErrorText(SirdsError error) {
    switch (error) {
        case SirdsError::None:
            return "the settings are good";
        case SirdsError::Dpi:
            return "the dpi must be a number from 10 to 10000";
        case SirdsError::EyeSeparation:
            return "the eye separation must be from 0.5 to 10 inches";
        case SirdsError::EyePixels:
            return "the eye separation times the dpi must be from 8 to 20000 pixels";
        case SirdsError::DepthOfField:
            return "the depth of field must be from 0.01 to 0.99";
        case SirdsError::Oversample:
            return "the oversampling must be a whole number from 1 to 16";
        case SirdsError::Colors:
            return "the number of colours must be from 2 to 256";
        case SirdsError::Width:
            return "the picture must be from 1 to 65536 pixels wide";
        case SirdsError::Threads:
            return "the number of threads must not be negative";
        case SirdsError::MinSeparation:
            return "the smallest separation must be at least 1 pixel";
        case SirdsError::MaxSeparation:
            return "the largest separation must be more than the smallest and less than the "
                   "picture's width";
        case SirdsError::WindowRadius:
            return "the window's radius must be from 0 to 16 pixels";
    }
    return "unknown error";
}

// The separation at depth z on a row e samples of eye separation wide. The values are positive,
// so adding a half and truncating rounds as lround does, without a library call.
static int SeparationAt(double mu, double e, double z) {
    return static_cast<int>((1 - mu * z) * e / (2 - mu * z) + 0.5);
}

int SirdsSeparation(const SirdsSettings& settings, double z, int scale) {
    return SeparationAt(settings.DepthOfField, SirdsEyePixels(settings) * scale, z);
}

double SirdsDepth(const SirdsSettings& settings, float value) {
    double z = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
    if (settings.InvertDepth != settings.CrossEyed) z = 1 - z;
    return z;
}

void SirdsDepthFrom8(const uint8_t* values, int width, float* depth) {
    for (int x = 0; x < width; ++x) depth[x] = static_cast<float>(values[x]) / 255.0f;
}

void SirdsDepthFrom16(const uint16_t* values, int width, float* depth) {
    for (int x = 0; x < width; ++x) depth[x] = static_cast<float>(values[x]) / 65535.0f;
}

// ---- Dots ----

SirdsColor SirdsPalette(int index) {
    // The display adapter's 16 colours in its own order, black and white moved to the front.
    static constexpr SirdsColor Adapter[16] = {
        {0, 0, 0},       {255, 255, 255}, {0, 0, 170},    {0, 170, 0},
        {0, 170, 170},   {170, 0, 0},     {170, 0, 170},  {170, 85, 0},
        {170, 170, 170}, {85, 85, 85},    {85, 85, 255},  {85, 255, 85},
        {85, 255, 255},  {255, 85, 85},   {255, 85, 255}, {255, 255, 85}};
    index = std::clamp(index, 0, 255);
    if (index < 16) return Adapter[index];
    if (index < 232) {
        // Levels none of the adapter's (0, 85, 170, 255) nor the greys' below, so no two entries
        // are the same colour.
        static constexpr uint8_t Level[6] = {30, 75, 120, 165, 210, 245};
        const int c = index - 16;
        return {Level[c / 36], Level[c / 6 % 6], Level[c % 6]};
    }
    const auto grey = static_cast<uint8_t>(8 + (index - 232) * 10);
    return {grey, grey, grey};
}

// A 32-bit seed for row y: the 64 bits of (seed, y) through the murmur3 finaliser, so that
// neighbouring rows and neighbouring seeds get unrelated sources.
static uint32_t RowSeed(uint32_t seed, int y) {
    uint64_t h = (static_cast<uint64_t>(seed) << 32) | static_cast<uint32_t>(y);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h >> 32);
}

void SirdsRowDots(const SirdsSettings& settings, int y, int width, uint8_t* dots) {
    RandomSource seeded;
    SeedRandom(seeded, RowSeed(settings.Seed, y));
    // The source is a copy held here, so that its state stays in registers while the dots, which
    // the compiler must take to overlap anything, are stored.
    RandomSource source = seeded;
    const int colors = std::clamp(settings.Colors, 2, MaxSirdsColors);
    if (std::has_single_bit(static_cast<unsigned>(colors))) {
        // A power of two: the draw times the colours, floored, is exactly the draw's top bits.
        const int shift = 64 - std::countr_zero(static_cast<unsigned>(colors));
        for (int x = 0; x < width; ++x)
            dots[x] = static_cast<uint8_t>(NextRandomBits(source) >> shift);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const double draw = RandomDrawOf(NextRandomBits(source));
        const int c = static_cast<int>(draw * colors);
        dots[x] = static_cast<uint8_t>(std::min(c, colors - 1));
    }
}

// ---- Links ----

// How steeply the rays from a point at depth z climb, in depth a sample, on a row e samples of eye
// separation wide.
static double RiseAt(double mu, double e, double z) {
    return 2 * (2 - mu * z) / (mu * e);
}

// Each run's separation in `fine` parts of a sample and its rays' rise, as LinkRuns takes them.
static void MeasureRuns(const SirdsSettings& settings, const float* z, int runs, int scale,
                        int fine, int32_t* fineSeparations, double* rises) {
    const double mu = settings.DepthOfField;
    const double e = SirdsEyePixels(settings) * scale;
    for (int i = 0; i < runs; ++i) {
        fineSeparations[i] = SeparationAt(mu, e * fine, z[i]);
        rises[i] = RiseAt(mu, e, z[i]);
    }
}

// The links of a row given as runs of equal depth: run i covers samples [starts[i], starts[i + 1])
// at depth z[i], starts[runs] being the row's length. All the samples of a run have one
// separation, and nothing inside a run can hide a point of it (the rays climb), so the separation
// and the hidden-surface test are worked out once a run, and the test looks only at the runs
// beside it, at each one's nearest sample to the point (the lowest place the ray passes over it).
// fineSeparations[i] and rises[i] are run i's as MeasureRuns works them out. `leftReach` and
// `rightReach` have room for `runs` entries.
//
// A run's separation is worked out `fine` times as finely as the samples (1: in whole samples) and
// drawn as the whole separation below it or the one above, in whole rows: a run whose separation
// is s0 + f / fine links over s0 + 1 samples when the row's `level` (a fraction in 32-bit fixed
// point) is below f / fine, and over s0 else. The caller spreads the levels of successive rows
// evenly over 0..1, so that over any few rows the share linked over s0 + 1 is f / fine and the
// mix is the finer separation. The mix goes down the columns rather than along the row because
// along a row a point linked over s0 + 1 beside one linked over s0 shares a pixel with it, which
// binds two neighbours to one colour, and as many such pairs as the mix changes would draw the dots
// out into dashes; a row of one separation keeps its dots as fine as whole-pixel ones.
static void LinkRuns(const SirdsSettings& settings, const int32_t* starts, const float* z,
                     const int32_t* fineSeparations, const double* rises, int runs, int scale,
                     int fine, uint32_t level, int32_t* same, double* leftReach,
                     double* rightReach) {
    const double mu = settings.DepthOfField;
    const double e = SirdsEyePixels(settings) * scale;
    const int samples = starts[runs];
    for (int i = 0; i < samples; ++i) same[i] = i;
    // Every sample from here on has had no link stored yet and still links to itself. The runs'
    // points come left to right, so most of a run's left pixels lie past all the links stored
    // before it.
    int untouched = 0;

    // Every ray climbs at least `least` a sample (the rise from a point on the near plane, a hair
    // less so that rounding cannot make it more), so a ray from point x passes over sample u of
    // run j whenever z[j] - least |x - u| < z[x]. The greatest z[j] + least u over the runs up to
    // j (leftReach) and z[j] - least u over the runs from j on (rightReach), u being each run's
    // sample nearest the point, tell at once whether anything beyond j can reach a ray from x:
    // most runs need no stepping at all, and stepping stops as soon as nothing further can.
    const double least = 2 * (2 - mu) / (mu * e) * (1 - 1e-9);
    for (int j = 0; j < runs; ++j) {
        const double reach = z[j] + least * (starts[j + 1] - 1);
        leftReach[j] = j > 0 ? std::max(leftReach[j - 1], reach) : reach;
    }
    for (int j = runs - 1; j >= 0; --j) {
        const double reach = z[j] - least * starts[j];
        rightReach[j] = j + 1 < runs ? std::max(rightReach[j + 1], reach) : reach;
    }

    for (int i = 0; i < runs; ++i) {
        const int a = starts[i], b = starts[i + 1];
        const double zr = z[i];
        // The separation in fine parts of a sample, s0 whole ones and f parts, taken as s0 + 1
        // when the row's level lies below f / fine: level fine < f 2^32, in 64 bits.
        const int fineSeparation = fineSeparations[i];
        const int s0 = fineSeparation / fine, f = fineSeparation - s0 * fine;
        const int s =
            s0 + static_cast<int>(static_cast<uint64_t>(level) * static_cast<unsigned>(fine) <
                                  static_cast<uint64_t>(f) << 32);
        const int half = s / 2;
        // The points whose two pixels lie on the row.
        const int lo = std::max(a, half), hi = std::min(b, samples - s + half);
        if (lo >= hi) continue;

        // Hidden-surface removal, as the paper steps it: from point x the rays towards the eyes
        // are at depth zr + rise t over x - t and x + t, for t = 1, 2 ... while both lie on the
        // row, stopping after the step where a ray reaches the near plane; the point is hidden when
        // the surface on either side reaches its ray. `dir` -1 tests the left eye's side, +1 the
        // right's.
        const double rise = rises[i];
        const auto clear = [&](int x, int dir) {
            const int limit = std::min(x, samples - 1 - x);  // both rays on the row
            for (int j = i + dir; j >= 0 && j < runs; j += dir) {
                if (dir < 0 ? leftReach[j] < zr + least * x : rightReach[j] < zr - least * x)
                    return true;  // nothing from here on reaches the ray
                // The step over run j's sample nearest to x.
                const int t = dir < 0 ? x - (starts[j + 1] - 1) : starts[j] - x;
                if (t > limit) return true;
                if (t > 1 && zr + rise * (t - 1) >= 1) return true;  // stepping stopped
                if (z[j] >= zr + rise * t) return false;
            }
            return true;
        };
        // Over a run the left eye's rays rise as x moves right, and the right eye's fall, so the
        // points seen by both are one stretch: from the first clear on the left to the last
        // clear on the right.
        int first = lo, last = hi - 1;
        while (first <= last && !clear(first, -1)) ++first;
        while (last >= first && !clear(last, +1)) --last;

        for (int x = first; x <= last; ++x) {
            // Record left ~ right, keeping every sample linked only to its nearest partner on the
            // right: walk along left's existing chain until right's place in it is found.
            int left = x - half;
            if (left >= untouched) {
                // Left and every left after it in this run still link to themselves, so each
                // walk would stop at once and store right: stored here straight.
                for (; x <= last; ++x) same[x - half] = x - half + s;
                untouched = last - half + 1;
                break;
            }
            int right = left + s;
            int32_t next = same[left];
            while (next != left && next != right) {
                if (next < right) {
                    left = next;  // right lies further along the chain
                    next = same[left];
                } else {
                    // Right goes in between left and next, and next, linked to left before,
                    // goes on after right, so the chain stays one. The hidden-surface test keeps
                    // links from crossing like this in every row measured (noise, steps, spheres,
                    // every oversampling): this is the sound form for a row that would.
                    same[left] = right;
                    untouched = std::max(untouched, left + 1);
                    left = right;
                    right = next;
                    next = same[left];
                }
            }
            same[left] = right;
            untouched = std::max(untouched, left + 1);
        }
    }
}

void LinkSirdsRow(const SirdsSettings& settings, const float* z, int samples, int scale,
                  int32_t* same) {
    if (samples <= 0) return;
    std::vector<int32_t> starts;
    std::vector<float> depths;
    for (int i = 0; i < samples; ++i) {
        const float v = std::isnan(z[i]) ? 0.0f : std::clamp(z[i], 0.0f, 1.0f);  // as SirdsDepth
        if (i > 0 && v == depths.back()) continue;
        starts.push_back(i);
        depths.push_back(v);
    }
    const int runs = static_cast<int>(depths.size());
    starts.push_back(samples);
    std::vector<double> leftReach(static_cast<size_t>(runs)), rightReach(leftReach.size());
    std::vector<int32_t> separations(leftReach.size());
    std::vector<double> rises(leftReach.size());
    MeasureRuns(settings, depths.data(), runs, scale, 1, separations.data(), rises.data());
    LinkRuns(settings, starts.data(), depths.data(), separations.data(), rises.data(), runs, scale,
             1, 0, same, leftReach.data(), rightReach.data());
}

// ---- Rendering ----

// The links of picture row y into work.Same, one a pixel, from the row as runs of equal depth
// (work.Starts, work.Depth) with each run's fine separation and rise (work.Separations,
// work.Rises): linked by LinkRuns with each run's separation worked out Oversample times as finely
// as the pixels and drawn as the whole separation below it or above it by the row's level. The
// levels of rows 0, 1, 2 ... start from one half and step by the golden ratio's fractional part
// round 0..1, which spreads them evenly over any few rows for every share at once. They hang on y
// alone (not on Seed: the links of a depth row do not change with the dots put on them).
static void LinkPixelRuns(const SirdsSettings& settings, int width, int y, int runs,
                          SirdsRowWork& work) {
    work.Same.resize(width);
    work.LeftReach.resize(static_cast<size_t>(runs));
    work.RightReach.resize(static_cast<size_t>(runs));
    const uint32_t level = static_cast<uint32_t>(y) * 0x9E3779B9u + 0x80000000u;
    LinkRuns(settings, work.Starts.data(), work.Depth.data(), work.Separations.data(),
             work.Rises.data(), runs, 1, settings.Oversample, level, work.Same.data(),
             work.LeftReach.data(), work.RightReach.data());
}

// Room for a row of `width` pixels as runs, each pixel its own run at most.
static void HoldRuns(int width, SirdsRowWork& work) {
    work.Starts.resize(static_cast<size_t>(width) + 1);
    work.Depth.resize(width);
    work.Separations.resize(width);
    work.Rises.resize(width);
}

// The links of a row of depth values (0..1, as SirdsDepth takes them).
static void LinkSirdsPixels(const SirdsSettings& settings, const float* depth, int width, int y,
                            SirdsRowWork& work) {
    HoldRuns(width, work);
    float* z = work.Depth.data();
    int32_t* starts = work.Starts.data();
    // SirdsDepth in single precision, which gives the same values: 1 - v rounded to a float is
    // one correctly rounded subtraction either way. Each pixel's depth is written in turn and kept
    // (the run count moved on) only where it differs from the run before, which is held here
    // rather than read back (NaN at first, unlike any depth).
    const bool flip = settings.InvertDepth != settings.CrossEyed;
    int runs = 0;
    float last = std::numeric_limits<float>::quiet_NaN();
    for (int x = 0; x < width; ++x) {
        const float v = depth[x];
        float zx = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN as 0
        if (flip) zx = 1.0f - zx;
        z[runs] = zx;
        starts[runs] = x;
        runs += static_cast<int>(zx != last);
        last = zx;
    }
    starts[runs] = width;
    MeasureRuns(settings, z, runs, 1, settings.Oversample, work.Separations.data(),
                work.Rises.data());
    LinkPixelRuns(settings, width, y, runs, work);
}

// The depth, fine separation and rise of each of the 256 values of an 8-bit row under these
// settings, worked out again only when the settings that bear on them change.
static const SirdsLevels& LevelsFor(const SirdsSettings& settings, SirdsLevels& levels) {
    const bool flip = settings.InvertDepth != settings.CrossEyed;
    if (levels.Made && levels.DepthOfField == settings.DepthOfField &&
        levels.EyePixels == SirdsEyePixels(settings) && levels.Oversample == settings.Oversample &&
        levels.Flip == flip) {
        return levels;
    }
    levels.Made = true;
    levels.DepthOfField = settings.DepthOfField;
    levels.EyePixels = SirdsEyePixels(settings);
    levels.Oversample = settings.Oversample;
    levels.Flip = flip;
    const double mu = settings.DepthOfField, e = SirdsEyePixels(settings);
    for (int v = 0; v < 256; ++v) {
        // As SirdsDepthFrom8 and then LinkSirdsPixels make it.
        const float value = static_cast<float>(v) / 255.0f;
        const float z = flip ? 1.0f - value : value;
        levels.Depth[v] = z;
        levels.Separation[v] = SeparationAt(mu, e * settings.Oversample, z);
        levels.Rise[v] = RiseAt(mu, e, z);
    }
    return levels;
}

// The links of a row of 8-bit depth values: the same as of their depth by SirdsDepthFrom8, found
// from the bytes. Different values give different depths (1/255 apart, and so apart still as
// 1 - z), so the runs of equal depth are the runs of equal bytes, and each run's depth, separation
// and rise are its value's.
static void LinkSirdsPixelsFrom8(const SirdsSettings& settings, const uint8_t* values, int width,
                                 int y, SirdsRowWork& work) {
    HoldRuns(width, work);
    const SirdsLevels& levels = LevelsFor(settings, work.Levels);
    int32_t* starts = work.Starts.data();
    float* z = work.Depth.data();
    int32_t* separations = work.Separations.data();
    double* rises = work.Rises.data();
    int runs = 0;
    for (int x = 0; x < width;) {
        const uint8_t v = values[x];
        starts[runs] = x;
        z[runs] = levels.Depth[v];
        separations[runs] = levels.Separation[v];
        rises[runs] = levels.Rise[v];
        ++runs;
        // The run goes on while the values are v: eight at a time while all eight are.
        const uint64_t eightOfV = 0x0101010101010101ull * v;
        ++x;
        for (uint64_t eight; x + 8 <= width; x += 8) {
            std::memcpy(&eight, values + x, sizeof eight);
            if (eight != eightOfV) break;
        }
        while (x < width && values[x] == v) ++x;
    }
    starts[runs] = width;
    LinkPixelRuns(settings, width, y, runs, work);
}

// A row of dots: each pixel's colour is its own dot or, worked right to left, the colour its
// partner on the right has already taken, with no row of sources between. The links are work.Same.
static void DotSirdsRow(const SirdsSettings& settings, int width, int y, uint8_t* out,
                        const SirdsRowWork& work) {
    SirdsRowDots(settings, y, width, out);
    const int32_t* same = work.Same.data();
    for (int x = width - 1; x >= 0; --x) {
        if (same[x] != x) out[x] = out[same[x]];
    }
}

SirdsError RenderSirdsRow(const SirdsSettings& settings, const float* depth, int width, int y,
                          uint8_t* out, SirdsRowWork& work) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    LinkSirdsPixels(settings, depth, width, y, work);
    DotSirdsRow(settings, width, y, out, work);
    return SirdsError::None;
}

SirdsRowsWork::SirdsRowsWork(int threads)
    : Crew(std::make_unique<SirdsCrew>(threads < 0 ? 1 : threads)),
      Shares(static_cast<size_t>(Crew->Size())) {}

SirdsRowsWork::~SirdsRowsWork() = default;

// Runs row(r, work) for every row r below `rows` on the crew's threads, each with its own
// SirdsRowWork, every thread taking the next row that none has taken yet: a thread that the machine
// holds back delays the block by the row it is on, not by a share of rows dealt to it.
template <typename Row>
static void ClaimSirdsRows(SirdsRowsWork& work, int rows, const Row& row) {
    std::atomic<int> next{0};
    RunOnSirdsCrew(*work.Crew, rows, [&](int share, int) {
        SirdsRowWork& mine = work.Shares[static_cast<size_t>(share)];
        for (int r = next.fetch_add(1, std::memory_order_relaxed); r < rows;
             r = next.fetch_add(1, std::memory_order_relaxed)) {
            row(r, mine);
        }
    });
}

SirdsError RenderSirdsRows(const SirdsSettings& settings, const float* depth, int width, int rows,
                           int firstY, uint8_t* out, SirdsRowsWork& work) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    ClaimSirdsRows(work, rows, [&](int r, SirdsRowWork& mine) {
        const size_t offset = static_cast<size_t>(r) * width;
        RenderSirdsRow(settings, depth + offset, width, firstY + r, out + offset, mine);
    });
    return SirdsError::None;
}

SirdsError RenderSirdsRowsFrom8(const SirdsSettings& settings, const uint8_t* values, int width,
                                int rows, int firstY, uint8_t* out, SirdsRowsWork& work) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    ClaimSirdsRows(work, rows, [&](int r, SirdsRowWork& mine) {
        const size_t offset = static_cast<size_t>(r) * width;
        LinkSirdsPixelsFrom8(settings, values + offset, width, firstY + r, mine);
        DotSirdsRow(settings, width, firstY + r, out + offset, mine);
    });
    return SirdsError::None;
}

SirdsError RenderSirdsRows(const SirdsSettings& settings, const float* depth, int width, int rows,
                           int firstY, uint8_t* out, int threads) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    if (threads < 0) return SirdsError::Threads;
    SirdsRowsWork work(std::min(SirdsThreadCount(threads), std::max(rows, 1)));
    return RenderSirdsRows(settings, depth, width, rows, firstY, out, work);
}

// ---- Textures ----

// Worked right to left, each pixel's partner on the right has its source already and the pixel
// takes it at once. The links are work.Same.
static void SourceSirdsRow(int width, int32_t* source, const SirdsRowWork& work) {
    const int32_t* same = work.Same.data();
    for (int x = width - 1; x >= 0; --x) source[x] = same[x] == x ? x : source[same[x]];
}

SirdsError RenderSirdsSourceRow(const SirdsSettings& settings, const float* depth, int width, int y,
                                int32_t* source, SirdsRowWork& work) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    LinkSirdsPixels(settings, depth, width, y, work);
    SourceSirdsRow(width, source, work);
    return SirdsError::None;
}

SirdsError RenderSirdsSourceRows(const SirdsSettings& settings, const float* depth, int width,
                                 int rows, int firstY, int32_t* source, SirdsRowsWork& work) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    ClaimSirdsRows(work, rows, [&](int r, SirdsRowWork& mine) {
        const size_t offset = static_cast<size_t>(r) * width;
        RenderSirdsSourceRow(settings, depth + offset, width, firstY + r, source + offset, mine);
    });
    return SirdsError::None;
}

SirdsError RenderSirdsSourceRowsFrom8(const SirdsSettings& settings, const uint8_t* values,
                                      int width, int rows, int firstY, int32_t* source,
                                      SirdsRowsWork& work) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    ClaimSirdsRows(work, rows, [&](int r, SirdsRowWork& mine) {
        const size_t offset = static_cast<size_t>(r) * width;
        LinkSirdsPixelsFrom8(settings, values + offset, width, firstY + r, mine);
        SourceSirdsRow(width, source + offset, mine);
    });
    return SirdsError::None;
}

SirdsError RenderSirdsSourceRows(const SirdsSettings& settings, const float* depth, int width,
                                 int rows, int firstY, int32_t* source, int threads) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    if (threads < 0) return SirdsError::Threads;
    SirdsRowsWork work(std::min(SirdsThreadCount(threads), std::max(rows, 1)));
    return RenderSirdsSourceRows(settings, depth, width, rows, firstY, source, work);
}

// The separation of the background: the input's far value (0, or 1 for an input darker nearer),
// on whichever plane the viewing puts it.
static int BackgroundSeparation(const SirdsSettings& settings) {
    return SirdsSeparation(settings, SirdsDepth(settings, settings.InvertDepth ? 1.0f : 0.0f));
}

int SirdsTileWidth(const SirdsSettings& settings) {
    return std::max(1, BackgroundSeparation(settings));
}

// ---- Guide marks ----

// The marks' side: a twenty-fifth of the eye separation, and never less than 3 pixels.
static int GuideSide(const SirdsSettings& settings) {
    return std::max(3, static_cast<int>(std::lround(SirdsEyePixels(settings) / 25)));
}

int SirdsGuideRows(const SirdsSettings& settings) {
    return settings.GuideMarks ? 3 * GuideSide(settings) : 0;
}

void RenderSirdsGuideRow(const SirdsSettings& settings, int width, int row, uint8_t* out) {
    std::fill_n(out, width, uint8_t{0});
    const int side = GuideSide(settings);
    if (!settings.GuideMarks || row < side || row >= 2 * side) return;
    const int s = BackgroundSeparation(settings);
    const int leftCentre = width / 2 - s / 2;
    for (int centre : {leftCentre, leftCentre + s}) {
        const int first = std::max(0, centre - side / 2);
        const int last = std::min(width, centre - side / 2 + side);
        for (int x = first; x < last; ++x) out[x] = 1;
    }
}
