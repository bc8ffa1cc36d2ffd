// A step of the engine's block pipelines (reading the next block, writing the one before) run on a
// thread of its own beside the work on the block between them.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

// A step of a pipeline run beside its main work, block after block, on one thread of its own
// started at its first step and kept to the end of the picture (a thread for every block costs the
// thread that starts it more than some blocks take to render). What a step throws (std::bad_alloc,
// when memory runs out) is kept and thrown again where it is joined; the thread ends, its step
// done, before the step goes in any case, so it never outlives the rows it works on.
struct BesideStep {
    BesideStep() = default;
    BesideStep(const BesideStep&) = delete;
    BesideStep& operator=(const BesideStep&) = delete;
    ~BesideStep();
    std::thread Thread;
    bool Refused = false;  // the system gave no thread: every step is done where it is asked for
    std::mutex Mutex;      // guards everything below
    std::condition_variable Wake, Done;
    std::function<void()> Step;  // the step handed over, until it is done
    bool Busy = false, Stopping = false;
    std::exception_ptr Thrown;
};

// The step's thread: each step handed over, until the step is told to stop.
void ServeBeside(BesideStep& beside);

// Runs step on the step's thread when there are threads to spare and the system gives one, else
// here at once.
template <typename Step>
void RunBeside(BesideStep& beside, bool spare, const Step& step) {
    if (spare && !beside.Refused && !beside.Thread.joinable()) {
        try {
            beside.Thread = std::thread([&beside] { ServeBeside(beside); });
        } catch (const std::system_error&) {
            beside.Refused = true;  // no thread for it: it is done here
        } catch (const std::bad_alloc&) {
            beside.Refused = true;
        }
    }
    if (spare && beside.Thread.joinable()) {
        try {
            std::lock_guard<std::mutex> lock(beside.Mutex);
            beside.Step = step;
            beside.Busy = true;
        } catch (const std::bad_alloc&) {
            step();  // no room to hand it over: done here
            return;
        }
        beside.Wake.notify_one();
        return;
    }
    step();
}

// Waits for the step to end; what it threw is thrown here.
void JoinBeside(BesideStep& beside);
