// The stereogram engine: settings, geometry, links with hidden-surface removal, oversampled rows,
// dots, guide marks, and rows on threads.
#include "sirds/sirds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sirds/threads.h"
#include "stereo/random.h"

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

int SirdsSeparation(const SirdsSettings& settings, double z, int scale) {
    const double mu = settings.DepthOfField;
    const double e = SirdsEyePixels(settings) * scale;
    return static_cast<int>(std::lround((1 - mu * z) * e / (2 - mu * z)));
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
    RandomSource source;
    SeedRandom(source, RowSeed(settings.Seed, y));
    const int colors = std::clamp(settings.Colors, 2, MaxSirdsColors);
    for (int x = 0; x < width; ++x) {
        const int c = static_cast<int>(NextRandom(source) * colors);
        dots[x] = static_cast<uint8_t>(std::min(c, colors - 1));
    }
}

// ---- Links ----

void LinkSirdsRow(const SirdsSettings& settings, const float* z, int samples, int scale,
                  int32_t* same) {
    const double mu = settings.DepthOfField;
    const double e = SirdsEyePixels(settings) * scale;
    for (int i = 0; i < samples; ++i) same[i] = i;

    // A ray from a point at depth z climbs to the near plane within (1 - z) mu E / (2 (2 - mu z))
    // samples, at most mu E / 4, so only the samples within `reach` of a point can hide it; and
    // once the ray is above the nearest of them nothing further on can. The nearest depth within
    // reach of x is kept as x moves right: a queue of the samples in reach whose depths fall from
    // front to back, in a ring of 2 reach + 2 places.
    const int reach = static_cast<int>(std::ceil(mu * e / 4)) + 1;
    const int places = 2 * reach + 2;
    std::vector<int32_t> ring(static_cast<size_t>(places));
    int front = 0, back = 0;  // the queue is ring[front..back), the places taken modulo its size
    int added = 0;            // samples up to here have been offered to the queue
    for (int x = 0; x < samples; ++x) {
        for (; added < samples && added <= x + reach; ++added) {
            while (back > front && z[ring[(back - 1) % places]] <= z[added]) --back;
            ring[back++ % places] = added;
        }
        while (ring[front % places] < x - reach) ++front;
        const float nearest = z[ring[front % places]];

        const double zx = z[x];
        const int s = static_cast<int>(std::lround((1 - mu * zx) * e / (2 - mu * zx)));
        int left = x - s / 2;
        int right = left + s;
        if (left < 0 || right >= samples) continue;

        // Hidden-surface removal: step t samples out from x along both rays towards the eyes,
        // where the ray is at depth zt; the point is hidden when the surface at x - t or x + t
        // reaches the ray before the ray reaches the near plane.
        const double rise = 2 * (2 - mu * zx) / (mu * e);
        bool visible = true;
        for (int t = 1; x - t >= 0 && x + t < samples; ++t) {
            const double zt = zx + rise * t;
            if (z[x - t] >= zt || z[x + t] >= zt) {
                visible = false;
                break;
            }
            if (zt >= 1 || zt > nearest) break;
        }
        if (!visible) continue;

        // Record left ~ right, keeping every sample linked only to its nearest partner on the
        // right: walk along left's existing chain until right's place in it is found.
        int32_t next = same[left];
        while (next != left && next != right) {
            if (next < right) {
                left = next;  // right lies further along the chain
                next = same[left];
            } else {
                same[left] = right;  // right goes in between left and next
                left = right;
                next = same[left];
                right = next;
            }
        }
        same[left] = right;
    }
}

// ---- Rendering ----

// A row of dots is the row of sources with each pixel's dot put in: a sample takes the colour of
// the pixel its chain of links ends at.
SirdsError RenderSirdsRow(const SirdsSettings& settings, const float* depth, int width, int y,
                          uint8_t* out, SirdsRowWork& work) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    work.Sources.resize(static_cast<size_t>(width));
    RenderSirdsSourceRow(settings, depth, width, work.Sources.data(), work);
    work.Dots.resize(width);
    SirdsRowDots(settings, y, width, work.Dots.data());
    for (int x = 0; x < width; ++x) out[x] = work.Dots[static_cast<size_t>(work.Sources[x])];
    return SirdsError::None;
}

SirdsError RenderSirdsRows(const SirdsSettings& settings, const float* depth, int width, int rows,
                           int firstY, uint8_t* out, int threads) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    if (threads < 0) return SirdsError::Threads;
    RunSirdsShares(threads, rows, [&](int share, int shares) {
        SirdsRowWork work;
        for (int r = share; r < rows; r += shares) {
            const size_t offset = static_cast<size_t>(r) * width;
            RenderSirdsRow(settings, depth + offset, width, firstY + r, out + offset, work);
        }
    });
    return SirdsError::None;
}

// ---- Textures ----

SirdsError RenderSirdsSourceRow(const SirdsSettings& settings, const float* depth, int width,
                                int32_t* source, SirdsRowWork& work) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    const int k = settings.Oversample;
    const int samples = width * k;
    work.Depth.resize(samples);
    work.Same.resize(samples);
    work.From.resize(samples);
    for (int x = 0; x < width; ++x) {
        const auto z = static_cast<float>(SirdsDepth(settings, depth[x]));
        std::fill_n(work.Depth.begin() + static_cast<ptrdiff_t>(x) * k, k, z);
    }
    LinkSirdsRow(settings, work.Depth.data(), samples, k, work.Same.data());
    // Right to left, so each sample's partner on the right has its source already.
    for (int i = samples - 1; i >= 0; --i) {
        const int32_t partner = work.Same[i];
        work.From[i] = partner == i ? i / k : work.From[partner];
    }
    for (int x = 0; x < width; ++x) source[x] = work.From[static_cast<size_t>(x) * k + k / 2];
    return SirdsError::None;
}

SirdsError RenderSirdsSourceRows(const SirdsSettings& settings, const float* depth, int width,
                                 int rows, int32_t* source, int threads) {
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return error;
    if (threads < 0) return SirdsError::Threads;
    RunSirdsShares(threads, rows, [&](int share, int shares) {
        SirdsRowWork work;
        for (int r = share; r < rows; r += shares) {
            const size_t offset = static_cast<size_t>(r) * width;
            RenderSirdsSourceRow(settings, depth + offset, width, source + offset, work);
        }
    });
    return SirdsError::None;
}

int SirdsTileWidth(const SirdsSettings& settings) {
    return std::max(1, SirdsSeparation(settings, SirdsDepth(settings, 0.0f)));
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
    // The background is depth value 0, whichever plane the settings put it on.
    const int s = SirdsSeparation(settings, SirdsDepth(settings, 0.0f));
    const int leftCentre = width / 2 - s / 2;
    for (int centre : {leftCentre, leftCentre + s}) {
        const int first = std::max(0, centre - side / 2);
        const int last = std::min(width, centre - side / 2 + side);
        for (int x = first; x < last; ++x) out[x] = 1;
    }
}
