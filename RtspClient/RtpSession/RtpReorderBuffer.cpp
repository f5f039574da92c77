#include "RtpReorderBuffer.h"

#include <algorithm>

namespace Corvane::Rtsp {

RtpReorderBuffer::RtpReorderBuffer(std::chrono::milliseconds window, std::size_t maxHeld)
    : m_window(window)
    , m_maxHeld(std::max<std::size_t>(maxHeld, 1))
{
}

void RtpReorderBuffer::Reset()
{
    m_held.clear();
    m_started = false;
    m_haveLast = false;
}

void RtpReorderBuffer::Emit(Held& held, const Deliver& deliver)
{
    m_lastReleased = held.seq;
    m_haveLast = true;
    deliver(held.data.data(), held.data.size());
}

void RtpReorderBuffer::Flush(const Deliver& deliver)
{
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& h : held)
        Emit(h, deliver);
    m_started = false;
    m_haveLast = false;
}

void RtpReorderBuffer::Push(const uint8_t* data, std::size_t length, Clock::time_point now, const Deliver& deliver)
{
    if (length < 12)
        return;
    // A pause longer than the window (PAUSE, a stalled sender) starts over:
    // the numbering may continue anywhere after it.
    if ((m_haveLast || !m_held.empty()) && now - m_lastArrival > m_window)
        Flush(deliver);
    m_lastArrival = now;
    const uint16_t seq = static_cast<uint16_t>((data[2] << 8) | data[3]);
    if (m_haveLast && !After(seq, m_lastReleased)) {
        const uint16_t behind = static_cast<uint16_t>(m_lastReleased - seq);
        if (behind <= m_maxHeld) {
            ++m_dropped; // duplicate, or later than the window allowed
            return;
        }
        // Further back than the buffer could ever have held: no late packet,
        // but a sender that restarted its numbering. Hand on what is held and
        // start over with this packet instead of dropping everything until
        // the new numbering catches up with the old.
        Flush(deliver);
    }
    auto pos = std::find_if(m_held.begin(), m_held.end(), [seq](const Held& h) { return !After(seq, h.seq); });
    if (pos != m_held.end() && pos->seq == seq) {
        ++m_dropped;
        return;
    }
    if (m_held.empty() && !m_started && !m_haveLast)
        m_firstArrival = now;
    m_held.insert(pos, Held{seq, now, std::vector<uint8_t>(data, data + length)});
    Release(now, deliver);
}

void RtpReorderBuffer::Poll(Clock::time_point now, const Deliver& deliver)
{
    if (m_held.empty())
        return;
    if (now - m_lastArrival > m_window) {
        Flush(deliver);
        return;
    }
    Release(now, deliver);
}

void RtpReorderBuffer::Release(Clock::time_point now, const Deliver& deliver)
{
    if (!m_started) {
        if (now - m_firstArrival <= m_window && m_held.size() <= m_maxHeld)
            return; // first window: collect, so a shuffled start still leaves in order
        m_started = true;
    }
    while (!m_held.empty()) {
        Held& front = m_held.front();
        const bool next = !m_haveLast || front.seq == static_cast<uint16_t>(m_lastReleased + 1);
        if (!next && now - front.arrival < m_window && m_held.size() <= m_maxHeld)
            break; // a gap: wait for the missing packet, but not longer than the window
        Held h = std::move(front);
        m_held.erase(m_held.begin());
        Emit(h, deliver);
    }
}

bool RtpReorderBuffer::checkInvariants() const
{
    if (m_held.size() > m_maxHeld + 1)
        return false;
    for (std::size_t i = 1; i < m_held.size(); ++i)
        if (!After(m_held[i].seq, m_held[i - 1].seq))
            return false;
    if (m_haveLast && !m_held.empty() && !After(m_held.front().seq, m_lastReleased))
        return false;
    return true;
}

} // namespace Corvane::Rtsp
