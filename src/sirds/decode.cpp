// The engine's decoder: the depth of a stereogram recovered from how the picture matches itself.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "sirds/sirds.h"
#include "sirds/threads.h"

// The cost of a separation whose window lies too little on the row to be judged.
static constexpr float Unjudged = std::numeric_limits<float>::infinity();

SirdsDecodeSettings SirdsDecodeSettingsFor(const SirdsSettings& settings) {
    SirdsDecodeSettings decode;
    decode.MinSeparation = SirdsSeparation(settings, 1);
    decode.MaxSeparation = SirdsSeparation(settings, 0);
    decode.CrossEyed = settings.CrossEyed;
    return decode;
}

SirdsError CheckSirdsDecodeSettings(const SirdsDecodeSettings& settings, int width) {
    if (width < 1 || width > MaxSirdsWidth) return SirdsError::Width;
    if (settings.MinSeparation < 1) return SirdsError::MinSeparation;
    if (settings.MaxSeparation <= settings.MinSeparation || settings.MaxSeparation >= width)
        return SirdsError::MaxSeparation;
    if (settings.WindowRadius < 0 || settings.WindowRadius > MaxSirdsWindowRadius)
        return SirdsError::WindowRadius;
    return SirdsError::None;
}

SirdsError DecodeSirdsRow(const SirdsDecodeSettings& settings, const uint8_t* const* rows,
                          int width, float* separation, SirdsDecodeWork& work) {
    const SirdsError error = CheckSirdsDecodeSettings(settings, width);
    if (error != SirdsError::None) return error;
    const int r = settings.WindowRadius;
    const int n = 2 * r + 1;
    work.Column.assign(width, 0);
    for (std::vector<float>* v : {&work.Cost, &work.Previous, &work.BestCost})
        v->assign(width, Unjudged);
    work.Before.assign(width, -1);
    work.After.assign(width, -1);
    // The far plane's separation: where ties go and what a pixel with nothing judged decodes as.
    const int far = settings.CrossEyed ? settings.MinSeparation : settings.MaxSeparation;
    work.Best.assign(width, far);

    // The separations are tried from the near plane's to the far plane's, so that with `<=` ties
    // go to the farther. One more is costed beyond each end, not to be chosen but so that a best
    // separation at an end is refined by its costs on both sides like any other.
    const int dir = settings.CrossEyed ? -1 : 1;
    const int below = std::max(1, settings.MinSeparation - 1);
    const int above = std::min(width - 1, settings.MaxSeparation + 1);
    const int start = dir > 0 ? below : above, stop = (dir > 0 ? above : below) + dir;
    for (int s = start; s != stop; s += dir) {
        // Pixel x compares the two pixels a point at x with separation s links: x - s / 2 and
        // s to its right. Those pixels lie on the row for x in [first, last).
        const int half = s / 2;
        const int first = std::min(half, width);
        const int last = std::max(first, width - s + half);
        int32_t* column = work.Column.data();
        std::fill(column, column + width, 0);
        for (int k = 0; k < n; ++k) {
            const uint8_t* row = rows[k];
            for (int x = first; x < last; ++x)
                column[x] += std::abs(static_cast<int32_t>(row[x - half]) - row[x - half + s]);
        }

        // Across the window: a running sum of the columns, then the mean difference of the
        // comparisons that lie on the row, when at least half the window's columns do.
        int32_t sum = 0;
        for (int x = 0; x < std::min(r, width); ++x) sum += column[x];
        for (int x = 0; x < width; ++x) {
            if (x + r < width) sum += column[x + r];
            if (x - r - 1 >= 0) sum -= column[x - r - 1];
            const int judged = std::min(x + r + 1, last) - std::max(x - r, first);
            work.Cost[x] =
                judged > r ? static_cast<float>(sum) / static_cast<float>(judged * n) : Unjudged;
        }

        // Before: the cost one step back from the best (towards the near plane), After: one on.
        const bool candidate = s >= settings.MinSeparation && s <= settings.MaxSeparation;
        for (int x = 0; x < width; ++x) {
            const float cost = work.Cost[x];
            if (s == work.Best[x] + dir) work.After[x] = cost;
            if (candidate && cost != Unjudged && cost <= work.BestCost[x]) {
                work.Best[x] = s;
                work.BestCost[x] = cost;
                work.Before[x] = work.Previous[x];
                work.After[x] = -1;
            }
            work.Previous[x] = cost;
        }
    }

    for (int x = 0; x < width; ++x) {
        double found = work.Best[x];
        // The costs at one pixel less and one more than the best.
        const float less = dir > 0 ? work.Before[x] : work.After[x];
        const float more = dir > 0 ? work.After[x] : work.Before[x];
        if (less >= 0 && more >= 0 && less != Unjudged && more != Unjudged) {
            // The costs about the true separation p rise as c + m |s - p|: the two neighbours
            // give m and the offset of p from the best whole separation.
            const double slope = std::max(less, more) - work.BestCost[x];
            if (slope > 0) found += 0.5 * (less - more) / slope;
        }
        separation[x] =
            static_cast<float>(std::clamp(found, static_cast<double>(settings.MinSeparation),
                                          static_cast<double>(settings.MaxSeparation)));
    }
    return SirdsError::None;
}

uint8_t SirdsSeparationGrey(const SirdsDecodeSettings& settings, float separation) {
    const double range = settings.MaxSeparation - settings.MinSeparation;
    if (!(range > 0)) return 0;
    double nearness = (settings.MaxSeparation - static_cast<double>(separation)) / range;
    if (std::isnan(nearness)) nearness = 0;
    if (settings.CrossEyed) nearness = 1 - nearness;
    return static_cast<uint8_t>(std::lround(std::clamp(nearness, 0.0, 1.0) * 255));
}

SirdsDecodeRowsWork::SirdsDecodeRowsWork(int threads, int width) {
    threads = SirdsThreadCount(threads < 0 ? 1 : threads);
    const size_t w = static_cast<size_t>(std::max(width, 0));
    Shares.resize(static_cast<size_t>(threads));
    Separations.resize(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        SirdsDecodeWork& work = Shares[static_cast<size_t>(i)];
        work.Column.reserve(w);
        for (std::vector<float>* v : {&work.Cost, &work.Previous, &work.BestCost, &work.Before,
                                      &work.After, &Separations[static_cast<size_t>(i)]}) {
            v->reserve(w);
        }
        work.Best.reserve(w);
    }
    Crew = std::make_unique<SirdsCrew>(threads);
    // The shares of threads the system refused are let go.
    Shares.resize(static_cast<size_t>(Crew->Size()));
    Separations.resize(static_cast<size_t>(Crew->Size()));
}

SirdsDecodeRowsWork::~SirdsDecodeRowsWork() = default;

SirdsError DecodeSirdsRows(const SirdsDecodeSettings& settings, const uint8_t* const* rows,
                           int width, int count, uint8_t* grey, SirdsDecodeRowsWork& work) {
    const SirdsError error = CheckSirdsDecodeSettings(settings, width);
    if (error != SirdsError::None) return error;
    RunOnSirdsCrew(*work.Crew, count, [&](int share, int shares) {
        SirdsDecodeWork& mine = work.Shares[static_cast<size_t>(share)];
        std::vector<float>& separation = work.Separations[static_cast<size_t>(share)];
        separation.resize(static_cast<size_t>(width));
        for (int r = share; r < count; r += shares) {
            // Row r of the block has its window's rows from r on.
            DecodeSirdsRow(settings, rows + r, width, separation.data(), mine);
            uint8_t* out = grey + static_cast<size_t>(r) * width;
            for (int x = 0; x < width; ++x) out[x] = SirdsSeparationGrey(settings, separation[x]);
        }
    });
    return SirdsError::None;
}

SirdsError DecodeSirdsPicture(const SirdsDecodeSettings& settings, const uint8_t* pixels, int width,
                              int height, uint8_t* grey, int threads) {
    const SirdsError error = CheckSirdsDecodeSettings(settings, width);
    if (error != SirdsError::None) return error;
    if (threads < 0) return SirdsError::Threads;
    if (height < 1) return SirdsError::None;
    // The picture as one block, its first and last rows repeated past its edges.
    const int r = settings.WindowRadius;
    std::vector<const uint8_t*> rows(static_cast<size_t>(height) + 2 * r);
    for (int i = 0; i < height + 2 * r; ++i) {
        rows[static_cast<size_t>(i)] =
            pixels + static_cast<size_t>(std::clamp(i - r, 0, height - 1)) * width;
    }
    SirdsDecodeRowsWork work(std::min(SirdsThreadCount(threads), height), width);
    return DecodeSirdsRows(settings, rows.data(), width, height, grey, work);
}
