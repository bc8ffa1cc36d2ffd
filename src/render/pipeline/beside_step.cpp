// The thread of a pipeline's step beside its main work.
#include "render/pipeline/beside_step.h"

// Runs steps one at a time on the thread, Busy marking each from its handover to its end. There is
// one slot, so a step is joined before the next is handed over.
void ServeBeside(BesideStep& beside) {
    std::unique_lock<std::mutex> lock(beside.Mutex);
    for (;;) {
        beside.Wake.wait(lock, [&] { return beside.Stopping || beside.Busy; });
        if (beside.Busy) {
            lock.unlock();
            std::exception_ptr thrown;
            try {
                beside.Step();
            } catch (...) {
                thrown = std::current_exception();
            }
            lock.lock();
            // Stored before Busy clears, under one lock, so a joiner that sees the step ended sees
            // its exception too.
            beside.Thrown = thrown;
            beside.Busy = false;
            beside.Done.notify_one();
            continue;
        }
        return;  // stopping, with nothing left to do
    }
}

BesideStep::~BesideStep() {
    if (!Thread.joinable()) return;
    {
        std::unique_lock<std::mutex> lock(Mutex);
        Done.wait(lock, [&] { return !Busy; });
        Stopping = true;
    }
    Wake.notify_one();
    Thread.join();
}

void JoinBeside(BesideStep& beside) {
    if (beside.Thread.joinable()) {
        std::unique_lock<std::mutex> lock(beside.Mutex);
        beside.Done.wait(lock, [&] { return !beside.Busy; });
    }
    // Emptied as it is thrown, so a later join does not throw it again.
    if (beside.Thrown) std::rethrow_exception(std::exchange(beside.Thrown, nullptr));
}
