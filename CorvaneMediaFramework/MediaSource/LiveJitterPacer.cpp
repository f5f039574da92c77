/*
 * Decides when a live video frame is due by holding the gap between frame timestamps against the
 * time that really passed. isDue() is asked again for the same frame until it returns true;
 * m_clockGap carries the difference to the next frame, positive when playback runs late. The queue
 * length then nudges that value, so playback drifts towards the wanted buffering. reset() must set
 * the buffering time before a stream starts.
 */
#include "MediaSource/LiveJitterPacer.h"

#include "Log.h"

#include <algorithm>

namespace Corvane::Media {

namespace {
constexpr const char* kLiveJitterPacerTag = "[CSFrameSource] ";
constexpr int64_t kMaxJumpMsec = 3000;
constexpr int64_t kMaxDeficitUsec = 1000000;
} // namespace

void LiveJitterPacer::reset(int64_t bufferingUsec)
{
    // The invalid timestamp sends the next isDue() call down its first-frame path.
    m_bufferingUsec = bufferingUsec;
    m_lastTimestamp = kInvalidTimestamp;
    m_lastClock = 0;
    m_clockGap = 0;
    m_lastTimeGap = 0;
}

bool LiveJitterPacer::isDue(uint32_t rtpMsec, size_t queuedVideo, int64_t nowNs, int64_t* dueNs)
{
    // Widened to signed 64 bits so that a backward step gives a negative difference instead of
    // wrapping.
    const int64_t ts = rtpMsec;
    if (m_lastTimestamp == kInvalidTimestamp) {
        // The first frame waits the whole buffering time while the queue fills.
        m_lastTimestamp = ts;
        m_clockGap = -m_bufferingUsec;
        m_lastClock = nowNs;
        m_lastTimeGap = 0;
        CLOG_DEBUG(kLiveJitterPacerTag, "calcPlayTime(), reset timestamp value, return true, name={}, waitTime={}ms", m_name,
                   m_bufferingUsec / 1000);
        if (dueNs)
            *dueNs = nowNs + m_bufferingUsec * 1000;
        return false;
    }
    if (ts >= m_lastTimestamp + kMaxJumpMsec || ts < m_lastTimestamp) {
        // A jump forward or backwards (the 32-bit wrap too): restart pacing
        // from this frame and show it at once.
        CLOG_DEBUG(kLiveJitterPacerTag, "calcPlayTime(), invalid timestamp or overflowed, name={}, last={}, now={}, diff={}", m_name,
                   m_lastTimestamp, ts, ts - m_lastTimestamp);
        m_lastTimestamp = ts;
        m_clockGap = 0;
        m_lastClock = nowNs;
        m_lastTimeGap = 0;
        return true;
    }
    const int64_t timeGap = (ts - m_lastTimestamp) * 1000;
    const int64_t elapsed = (nowNs - m_lastClock) / 1000;
    const int64_t calcElapsed = m_clockGap + elapsed;
    if (calcElapsed < timeGap) {
        // With a 40 ms gap and 5 ms carried over, the frame is due 35 ms after the last one.
        if (dueNs)
            *dueNs = m_lastClock + (timeGap - m_clockGap) * 1000;
        return false;
    }
    m_clockGap = calcElapsed - timeGap;
    // If 100 ms passed for a 40 ms gap, 60 ms remain and are cut to 40.
    if (m_clockGap > timeGap) {
        if (timeGap > 0)
            CLOG_DEBUG(kLiveJitterPacerTag,
                       "calcPlayTime(), videoClockGap high::elapsed={}, calcElapsed={}, timeGap={}, clockGap={}, "
                       "tickGap={}",
                       elapsed, calcElapsed, timeGap, m_clockGap, m_tickGap);
        // Lateness is never carried over by more than one frame interval.
        m_clockGap = timeGap;
    }
    m_lastTimestamp = ts;
    m_lastClock = nowNs;
    m_lastTimeGap = timeGap;
    // Frames sharing a timestamp go out together, and the division below never sees a zero gap.
    if (timeGap == 0)
        return true;

    // With 300 ms buffering and 40 ms frames the target is 7.5 + 1.5 = 9 frames: 13 or more queued
    // speed up by 4 ms, 7 or fewer slow down by 4 ms.
    const int64_t target = m_bufferingUsec < timeGap
        ? 0
        : static_cast<int64_t>(static_cast<float>(m_bufferingUsec) / static_cast<float>(timeGap) + 1.5f);
    const int64_t step = static_cast<int64_t>(static_cast<double>(timeGap) * 0.1);
    const int64_t surplus = static_cast<int64_t>(queuedVideo) - target;
    if (surplus > 3)
        m_clockGap += step; // too many queued: frames go out a little sooner
    else if (queuedVideo == 1 || surplus < -1)
        m_clockGap = std::max(m_clockGap - step, -kMaxDeficitUsec); // too few: a little later
    return true;
}

bool LiveJitterPacer::checkInvariants() const
{
    if (m_lastTimestamp == kInvalidTimestamp)
        return true;
    // The first frame starts at minus the buffering time, which may lie below the one-second
    // limit.
    const int64_t low = std::min(-kMaxDeficitUsec, -m_bufferingUsec);
    return m_clockGap >= low && (m_clockGap <= m_lastTimeGap + m_lastTimeGap / 10 + 1 || m_clockGap <= 0);
}

} // namespace Corvane::Media
