#pragma once

#include "MediaSource/WakeSignal.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace Corvane::Media {

// The time a media worker paces and times out by, and the way it sleeps
// until its next deadline. The real clock is the monotonic one; tests give a
// clock of their own so that jitter buffering and video-loss times run in
// simulated time.
class IMediaClock
{
public:
    static constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

    virtual ~IMediaClock() = default;

    // Nanoseconds on this clock (monotonic; the origin is arbitrary).
    virtual int64_t nowNs() const = 0;
    // Returns once the clock has reached `deadlineNs` or `signal` is raised
    // (lowering it). kNoDeadline waits for the signal alone.
    virtual void waitUntil(WakeSignal& signal, int64_t deadlineNs) = 0;

    // The process's monotonic clock.
    static std::shared_ptr<IMediaClock> steady();
};

} // namespace Corvane::Media
