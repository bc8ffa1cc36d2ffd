// The engine's own helper for working on rows in parallel (used by its renderer and decoder, by
// nothing outside sirds/): rows are dealt out in a fixed interleave, share k taking rows k,
// k + n, k + 2n..., and every row is a pure function of its inputs, so the bytes do not depend
// on how many threads there are or in which order they finish.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Runs work(share, shares) for every share 0..shares-1, shares being `threads` (0: one a
// processor) but no more than `rows` and at least 1. Share 0 runs on the calling thread, the others
// on threads of their own; a share whose thread the system refuses runs on the calling thread too.
template <typename Work>
void RunSirdsShares(int threads, int rows, const Work& work) {
    if (threads == 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int shares = std::max(1, std::min(threads, rows));
    std::vector<std::thread> running;
    std::vector<int> refused;
    running.reserve(static_cast<size_t>(shares));  // no growth to fail with threads running
    refused.reserve(static_cast<size_t>(shares));
    for (int share = 1; share < shares; ++share) {
        try {
            running.emplace_back(work, share, shares);
        } catch (const std::system_error&) {
            refused.push_back(share);
        }
    }
    work(0, shares);
    for (int share : refused) work(share, shares);
    for (std::thread& thread : running) thread.join();
}
