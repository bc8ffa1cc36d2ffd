// The quality of the engine's default picture against the whole-pixel one, as a print shows it:
// on a flat plane of grey 109 (W x 120, seed 1) the correlation of each pixel with its right
// neighbour over every stretch of 1000 columns (about 0 for independent dots, towards 1 where the
// dots are drawn out into dashes) and the contrast (the standard deviation of the pixels' grey);
// on a ramp W x 600 (grey x * 255 / (W - 1)) decoded with the defaults' separations, the share of
// pixels whose separation comes out within half and a quarter of a pixel of the true one (66
// columns in from each side, 3 rows from top and bottom). Then the default's goals against the
// whole-pixel picture: neighbours within 0.15 in every stretch, contrast at least 80 %, within
// half a pixel as often less one point, within a quarter 10 points more often.
// Usage: sirds_quality [WIDTH...] [--colors N] (widths 1600 8000 20000 unless given)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sirds/sirds.h"
#include "sirds/threads.h"

namespace {

struct Quality {
    double LeastCorrelation = 2, MostCorrelation = -2;  // over the stretches of the plane
    double Contrast = 0;                                // the plane's grey, standard deviation
    double Half = 0, Quarter = 0;                       // % of the ramp's pixels decoded within
};

std::vector<uint8_t> Render(const SirdsSettings& settings, const std::vector<float>& depth,
                            int width) {
    std::vector<uint8_t> out(depth.size());
    const int height = static_cast<int>(depth.size() / static_cast<size_t>(width));
    RenderSirdsRows(settings, depth.data(), width, height, 0, out.data(), 0);
    return out;
}

void MeasurePlane(const SirdsSettings& settings, int width, Quality& q) {
    constexpr int Height = 120, Stretch = 1000;
    const std::vector<float> depth(static_cast<size_t>(width) * Height, 109 / 255.0f);
    const std::vector<uint8_t> out = Render(settings, depth, width);
    double grey[256];
    for (int c = 0; c < 256; ++c) {
        const SirdsColor p = SirdsPalette(c);
        grey[c] = 0.299 * p.R + 0.587 * p.G + 0.114 * p.B;
    }
    double sum = 0, squares = 0;
    for (uint8_t c : out) sum += grey[c], squares += grey[c] * grey[c];
    const double mean = sum / static_cast<double>(out.size());
    q.Contrast = std::sqrt(squares / static_cast<double>(out.size()) - mean * mean);
    for (int x0 = 0; x0 + 1 < width; x0 += Stretch) {
        const int x1 = std::min(width - 1, x0 + Stretch);
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                const double a = grey[out[i]], b = grey[out[i + 1]];
                sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b, n += 1;
            }
        const double r = (sab / n - sa / n * sb / n) /
                         std::sqrt((saa / n - sa / n * sa / n) * (sbb / n - sb / n * sb / n));
        q.LeastCorrelation = std::min(q.LeastCorrelation, r);
        q.MostCorrelation = std::max(q.MostCorrelation, r);
    }
}

void MeasureRamp(const SirdsSettings& settings, int width, Quality& q) {
    constexpr int Height = 600, Side = 66, Edge = 3;
    std::vector<uint8_t> ramp(width);
    for (int x = 0; x < width; ++x) ramp[x] = static_cast<uint8_t>(x * 255 / (width - 1));
    std::vector<float> row(width);
    SirdsDepthFrom8(ramp.data(), width, row.data());
    std::vector<float> depth(static_cast<size_t>(width) * Height);
    for (int y = 0; y < Height; ++y)
        std::copy(row.begin(), row.end(), depth.begin() + static_cast<ptrdiff_t>(y) * width);
    const std::vector<uint8_t> out = Render(settings, depth, width);
    const SirdsDecodeSettings decode = SirdsDecodeSettingsFor(settings);
    const double mu = settings.DepthOfField, e = SirdsEyePixels(settings);
    std::vector<double> truth(width);
    for (int x = 0; x < width; ++x) {
        const double z = SirdsDepth(settings, row[x]);
        truth[x] = (1 - mu * z) * e / (2 - mu * z);
    }
    const int rowsCounted = Height - 2 * Edge;
    const int threads = std::min(SirdsThreadCount(0), rowsCounted);
    std::vector<long> half(threads), quarter(threads), counted(threads);
    RunSirdsShares(threads, rowsCounted, [&](int share, int shares) {
        const int r = decode.WindowRadius;
        SirdsDecodeWork work;
        std::vector<float> found(width);
        std::vector<const uint8_t*> rows(2 * r + 1);
        for (int y = Edge + share; y < Height - Edge; y += shares) {
            for (int j = -r; j <= r; ++j)
                rows[j + r] =
                    out.data() + static_cast<size_t>(std::clamp(y + j, 0, Height - 1)) * width;
            DecodeSirdsRow(decode, rows.data(), width, found.data(), work);
            for (int x = Side; x < width - Side; ++x) {
                const double error = std::fabs(found[x] - truth[x]);
                half[share] += error <= 0.5;
                quarter[share] += error <= 0.25;
                ++counted[share];
            }
        }
    });
    long h = 0, k = 0, n = 0;
    for (int i = 0; i < threads; ++i) h += half[i], k += quarter[i], n += counted[i];
    q.Half = 100.0 * h / n;
    q.Quarter = 100.0 * k / n;
}

Quality Measure(const SirdsSettings& settings, int width) {
    Quality q;
    MeasurePlane(settings, width, q);
    MeasureRamp(settings, width, q);
    return q;
}

void Print(const char* name, int width, const Quality& q) {
    std::printf(
        "%-14s %6d  neighbours %6.3f..%6.3f  contrast %5.1f  decoded within 1/2 px %5.1f %%"
        "  within 1/4 px %5.1f %%\n",
        name, width, q.LeastCorrelation, q.MostCorrelation, q.Contrast, q.Half, q.Quarter);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> widths;
    int colors = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--colors") == 0 && i + 1 < argc) {
            colors = std::atoi(argv[++i]);
        } else if (const int w = std::atoi(argv[i]); w >= 300 && w <= MaxSirdsWidth) {
            widths.push_back(w);
        } else {
            std::fprintf(stderr, "usage: sirds_quality [WIDTH...] [--colors N] (300..%d wide)\n",
                         MaxSirdsWidth);
            return 2;
        }
    }
    if (widths.empty()) widths = {1600, 8000, 20000};
    SirdsSettings settings;
    settings.Seed = 1;
    settings.Colors = colors;
    if (CheckSirdsSettings(settings, widths[0]) != SirdsError::None) {
        std::fprintf(stderr, "sirds_quality: %s\n",
                     SirdsErrorText(CheckSirdsSettings(settings, 1)));
        return 2;
    }
    const int oversample = settings.Oversample;
    int failed = 0;
    for (int width : widths) {
        settings.Oversample = 1;
        const Quality whole = Measure(settings, width);
        settings.Oversample = oversample;
        const Quality fine = Measure(settings, width);
        Print("oversample 1", width, whole);
        Print("default", width, fine);
        const bool goals[4] = {
            fine.MostCorrelation <= whole.MostCorrelation + 0.15,
            fine.Contrast >= 0.8 * whole.Contrast,
            fine.Half >= whole.Half - 1,
            fine.Quarter >= whole.Quarter + 10,
        };
        const char* names[4] = {"neighbours within 0.15", "contrast at least 80 %",
                                "within 1/2 px as often (1 point)", "within 1/4 px +10 points"};
        for (int g = 0; g < 4; ++g) {
            std::printf("goal: %d wide, %s: %s\n", width, names[g], goals[g] ? "met" : "MISSED");
            failed += !goals[g];
        }
    }
    return failed == 0 ? 0 : 1;
}
