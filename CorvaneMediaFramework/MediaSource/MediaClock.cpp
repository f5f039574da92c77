#include "MediaSource/MediaClock.h"

#include <chrono>

namespace Corvane::Media {

namespace {
class SteadyMediaClock final : public IMediaClock
{
public:
    int64_t nowNs() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void waitUntil(WakeSignal& signal, int64_t deadlineNs) override
    {
        std::unique_lock<std::mutex> lock(signal.mutex);
        if (deadlineNs == kNoDeadline) {
            signal.cond.wait(lock, [&] { return signal.raised; });
        } else {
            const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadlineNs)};
            signal.cond.wait_until(lock, until, [&] { return signal.raised; });
        }
        signal.raised = false;
    }
};
} // namespace

std::shared_ptr<IMediaClock> IMediaClock::steady()
{
    static const std::shared_ptr<IMediaClock> clock = std::make_shared<SteadyMediaClock>();
    return clock;
}

} // namespace Corvane::Media
