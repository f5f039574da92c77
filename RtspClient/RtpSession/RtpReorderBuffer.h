#pragma once

// Puts the RTP packets of one UDP stream back into sequence order. A packet
// that continues the sequence leaves at once; a gap is waited for at most
// one window, measured from the arrival of the held packet, so a burst or a
// lost packet never turns into a lasting delay. A packet further behind the
// last one released than the buffer holds (`maxHeld`) means the sender
// restarted its numbering: the buffer starts over. Time is given by the caller.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace Corvane::Rtsp {

class RtpReorderBuffer
{
public:
    using Clock = std::chrono::steady_clock;
    using Deliver = std::function<void(uint8_t* data, std::size_t length)>;

    explicit RtpReorderBuffer(std::chrono::milliseconds window = std::chrono::milliseconds(100),
                              std::size_t maxHeld = 512);

    // One RTP packet (at least 12 bytes). Released packets go to `deliver`.
    void Push(const uint8_t* data, std::size_t length, Clock::time_point now, const Deliver& deliver);
    // Releases what has waited a whole window; call it periodically.
    void Poll(Clock::time_point now, const Deliver& deliver);
    // Hands on everything held, in order, and starts a new filling window.
    void Flush(const Deliver& deliver);
    void Reset();

    std::size_t held() const { return m_held.size(); }
    std::size_t dropped() const { return m_dropped; }
    std::chrono::milliseconds window() const { return m_window; }
    bool checkInvariants() const;

    // a comes after b in RTP sequence order.
    static bool After(uint16_t a, uint16_t b)
    {
        const uint16_t d = static_cast<uint16_t>(a - b);
        return d >= 1 && d <= 32767;
    }

private:
    struct Held {
        uint16_t seq;
        Clock::time_point arrival;
        std::vector<uint8_t> data;
    };
    void Release(Clock::time_point now, const Deliver& deliver);
    void Emit(Held& held, const Deliver& deliver);

    std::chrono::milliseconds m_window;
    std::size_t m_maxHeld;
    std::vector<Held> m_held; // ordered by sequence, earliest first
    bool m_started = false;   // the first window has passed
    bool m_haveLast = false;
    uint16_t m_lastReleased = 0;
    Clock::time_point m_firstArrival{};
    Clock::time_point m_lastArrival{};
    std::size_t m_dropped = 0;
};

} // namespace Corvane::Rtsp
