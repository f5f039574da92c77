#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Corvane::Media {

// What a worker waits on between its deadlines: raised by whoever gives it
// new work (a frame into an empty queue, a request), lowered by the wait
// that sees it. A raise that comes before the wait is not lost.
//
// The fields are public for the clocks (IMediaClock) that implement the
// wait; everyone else only raises.
struct WakeSignal
{
    void raise()
    {
        std::lock_guard<std::mutex> lock(mutex);
        raised = true;
        cond.notify_all();
    }

    std::mutex mutex;
    std::condition_variable cond;
    bool raised = false;
    // Set by a clock while a worker waits here, for clocks that drive time
    // themselves (tests): the worker is idle until `deadline`.
    bool waiting = false;
    int64_t deadline = 0;
};

} // namespace Corvane::Media
