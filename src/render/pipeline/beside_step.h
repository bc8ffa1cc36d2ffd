// A step of the engine's block pipelines (reading the next block, writing the one before) run on a
// thread of its own beside the work on the block between them.
#pragma once

#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

// A step of a pipeline run beside its main work on a thread of its own. What it throws
// (std::bad_alloc, when memory runs out) is kept and thrown again where it is joined; it is joined
// before it goes in any case, so no thread outlives the rows it works on.
struct BesideStep {
    BesideStep() = default;
    BesideStep(const BesideStep&) = delete;
    BesideStep& operator=(const BesideStep&) = delete;
    ~BesideStep() {
        if (Thread.joinable()) Thread.join();
    }
    std::thread Thread;
    std::exception_ptr Thrown;
};

// Runs step on a thread of its own when there are threads to spare and the system gives one, else
// here at once.
template <typename Step>
inline void RunBeside(BesideStep& beside, bool spare, const Step& step) {
    if (spare) {
        try {
            beside.Thread = std::thread([&beside, step] {
                try {
                    step();
                } catch (...) {
                    beside.Thrown = std::current_exception();
                }
            });
            return;
        } catch (const std::system_error&) {
            // No thread for it: it is done here.
        } catch (const std::bad_alloc&) {
        }
    }
    step();
}

// Waits for the step to end; what it threw is thrown here.
inline void JoinBeside(BesideStep& beside) {
    if (beside.Thread.joinable()) beside.Thread.join();
    if (beside.Thrown) std::rethrow_exception(std::exchange(beside.Thrown, nullptr));
}
