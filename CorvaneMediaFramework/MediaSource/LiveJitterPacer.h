#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace Corvane::Media {

// Paces live video through a jitter buffer of a fixed length: the first
// frame waits the whole buffering time while the queue fills, and every
// later frame falls due when the monotonic clock has advanced by as much as
// its RTP timestamp did. The clock is nudged by a tenth of a frame interval
// per frame so that about (buffer / frame interval + 1.5) frames stay queued.
//
// Invariants between calls: clockGap never exceeds the last frame interval
// and never falls below -1 s, except right after a reset where it holds the
// whole (negative) buffering time.
class LiveJitterPacer
{
public:
    static constexpr int64_t kInvalidTimestamp = std::numeric_limits<int64_t>::min();

    void reset(int64_t bufferingUsec);
    // The stream's name in log lines.
    void setName(const std::string& name) { m_name = name; }
    // Whether the frame with RTP time `rtpMsec` is due at `nowNs`, with
    // `queuedVideo` video frames (itself included) waiting. When it is not,
    // *dueNs tells when it will be, so the worker can sleep until then.
    bool isDue(uint32_t rtpMsec, size_t queuedVideo, int64_t nowNs, int64_t* dueNs);

    int64_t bufferingUsec() const { return m_bufferingUsec; }
    int64_t clockGapUsec() const { return m_clockGap; }
    int64_t lastTimestamp() const { return m_lastTimestamp; }
    // Time between the two latest worker steps; only logged.
    void setTickGapUsec(int64_t tickGap) { m_tickGap = tickGap; }
    bool checkInvariants() const;

private:
    int64_t m_bufferingUsec = 0;
    int64_t m_lastTimestamp = kInvalidTimestamp;
    int64_t m_lastClock = 0;
    int64_t m_clockGap = 0;
    int64_t m_lastTimeGap = 0;
    int64_t m_tickGap = 0;
    std::string m_name;
};

} // namespace Corvane::Media
