// The engine's own helper for working on rows in parallel (used by its renderer and decoder; the
// companion takes only SirdsThreadCount, for the number of threads its pipeline plans for): rows
// are dealt out among the shares, in a fixed interleave (share k taking rows k, k + n, k + 2n...)
// or each share taking the next row none has taken, and every row is a pure function of its
// inputs, so the bytes do not depend on how many threads there are, which takes which row, or in
// which order they finish. An exception thrown by the work on any thread (std::bad_alloc, when
// memory runs out) is carried to the caller once every share has ended, never left to end the
// process.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// The threads to work on: `threads`, or one a processor for 0.
inline int SirdsThreadCount(int threads) {
    return threads != 0 ? threads
                        : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs work(share, shares) for every share 0..shares-1, shares being `threads` (0: one a
// processor) but no more than `rows` and at least 1. Share 0 runs on the calling thread, the others
// on threads of their own; a share whose thread the system refuses runs on the calling thread too.
template <typename Work>
void RunSirdsShares(int threads, int rows, const Work& work) {
    threads = SirdsThreadCount(threads);
    const int shares = std::max(1, std::min(threads, rows));
    std::vector<std::thread> running;
    std::vector<int> refused;
    // What each share threw, if anything: every slot made before a thread starts.
    std::vector<std::exception_ptr> thrown(static_cast<size_t>(shares));
    running.reserve(static_cast<size_t>(shares));  // no growth to fail with threads running
    refused.reserve(static_cast<size_t>(shares));
    const auto run = [&work, &thrown, shares](int share) {
        try {
            work(share, shares);
        } catch (...) {
            thrown[static_cast<size_t>(share)] = std::current_exception();
        }
    };
    for (int share = 1; share < shares; ++share) {
        try {
            running.emplace_back(run, share);
        } catch (const std::system_error&) {
            refused.push_back(share);
        } catch (const std::bad_alloc&) {
            refused.push_back(share);
        }
    }
    run(0);
    for (int share : refused) run(share);
    for (std::thread& thread : running) thread.join();
    for (const std::exception_ptr& error : thrown) {
        if (error) std::rethrow_exception(error);
    }
}

// Threads kept from one call to the next, for a caller that works on a picture in many blocks of
// rows: they are started once, not for every block. RunOnSirdsCrew(crew, rows, work) runs
// work(share, shares) for every share as RunSirdsShares does, shares being the crew's size but no
// more than `rows`, share 0 on the calling thread, and returns when every share is done. Its
// fields are the crew's own.
struct SirdsCrew {
    // threads as RunSirdsShares takes them; threads the system refuses make the crew smaller.
    explicit SirdsCrew(int threads);
    SirdsCrew(const SirdsCrew&) = delete;
    SirdsCrew& operator=(const SirdsCrew&) = delete;
    ~SirdsCrew();
    int Size() const { return static_cast<int>(Helpers.size()) + 1; }

    std::vector<std::thread> Helpers;  // helper i takes share i + 1
    std::mutex Mutex;                  // guards everything below
    std::condition_variable Start, Done;
    std::function<void(int, int)> Job;  // this round's work
    int Shares = 0, Pending = 0;        // this round's shares, and the helpers' not yet done
    std::exception_ptr Thrown;          // the first exception a share of this round threw
    long Round = 0;
    bool Stopping = false;
};

// Helper `share` takes its share of each round that has one, until the crew stops.
inline void ServeSirdsCrew(SirdsCrew& crew, int share) {
    long seen = 0;
    std::unique_lock<std::mutex> lock(crew.Mutex);
    for (;;) {
        crew.Start.wait(lock, [&] { return crew.Stopping || crew.Round != seen; });
        if (crew.Stopping) return;
        seen = crew.Round;
        if (share >= crew.Shares) continue;
        const int shares = crew.Shares;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            crew.Job(share, shares);
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        if (thrown && !crew.Thrown) crew.Thrown = thrown;
        if (--crew.Pending == 0) crew.Done.notify_one();
    }
}

inline SirdsCrew::SirdsCrew(int threads) {
    threads = SirdsThreadCount(threads);
    Helpers.reserve(static_cast<size_t>(std::max(0, threads - 1)));
    for (int share = 1; share < threads; ++share) {
        try {
            Helpers.emplace_back([this, share] { ServeSirdsCrew(*this, share); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

inline SirdsCrew::~SirdsCrew() {
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Stopping = true;
    }
    Start.notify_all();
    for (std::thread& thread : Helpers) thread.join();
}

template <typename Work>
void RunOnSirdsCrew(SirdsCrew& crew, int rows, const Work& work) {
    const int shares = std::max(1, std::min(crew.Size(), rows));
    if (shares == 1) {
        work(0, 1);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(crew.Mutex);
        crew.Job = [&work](int share, int count) { work(share, count); };
        crew.Shares = shares;
        crew.Pending = shares - 1;
        ++crew.Round;
    }
    crew.Start.notify_all();
    std::exception_ptr thrown;
    try {
        work(0, shares);
    } catch (...) {
        thrown = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(crew.Mutex);
    crew.Done.wait(lock, [&] { return crew.Pending == 0; });
    crew.Job = nullptr;
    if (!thrown) thrown = crew.Thrown;
    crew.Thrown = nullptr;
    lock.unlock();
    if (thrown) std::rethrow_exception(thrown);
}
