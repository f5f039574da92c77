/*
 * Cuts each audio buffer into RTP packets and appends them to a list that grows until Clear.
 * Sequence number and timestamp run on from call to call.
 */
#include "BackChannelRtpSink.h"

namespace Corvane::Rtsp {

BackChannelRtpSink::BackChannelRtpSink(uint8_t payloadType, uint32_t clockRate)
    : m_payloadType(payloadType)
    , m_clockRate(clockRate)
{
}

void BackChannelRtpSink::MakePackets(const uint8_t* data, std::size_t length, std::chrono::system_clock::time_point now)
{
    if (m_firstCall) {
        m_firstCall = false;
    } else {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastCallTime).count();
        // A clock that was set back counts as no time passed.
        const uint64_t elapsed = ms > 0 ? static_cast<uint64_t>(ms) : 0;
        // Rounded to the nearest tick: 20 ms at 8000 Hz give (160000 + 500) / 1000 = 160.
        m_timestamp += static_cast<uint32_t>((elapsed * m_clockRate + 500) / 1000);
    }
    m_lastCallTime = now;
    std::size_t offset = 0;
    while (offset < length) {
        const std::size_t piece = std::min(kMaxPayload, length - offset);
        // 3000 bytes become 1444, 1444 and 112; all three share one timestamp, and only the last
        // carries the marker bit.
        const bool last = offset + piece == length;
        auto packet = std::make_shared<RtpPacket>();
        packet->sequence = m_sequence;
        packet->data.resize(12 + piece);
        uint8_t* h = packet->data.data();
        h[0] = 0x80;
        h[1] = static_cast<uint8_t>((last ? 0x80 : 0) | (m_payloadType & 0x7F));
        h[2] = static_cast<uint8_t>(m_sequence >> 8);
        h[3] = static_cast<uint8_t>(m_sequence);
        for (int i = 0; i < 4; ++i) {
            h[4 + i] = static_cast<uint8_t>(m_timestamp >> (24 - 8 * i));
            h[8 + i] = static_cast<uint8_t>(kSsrc >> (24 - 8 * i));
        }
        std::copy(data + offset, data + offset + piece, h + 12);
        packets.push_back(std::move(packet));
        ++m_sequence;
        offset += piece;
    }
}

} // namespace Corvane::Rtsp
