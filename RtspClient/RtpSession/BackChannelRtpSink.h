#pragma once

// Packs talk audio into RTP packets for the device's back channel.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace Corvane::Rtsp {

struct RtpPacket {
    uint16_t sequence = 0;
    std::vector<uint8_t> data; // 12-byte header and payload
};

class BackChannelRtpSink
{
public:
    static constexpr std::size_t kMaxPayload = 1444;
    static constexpr uint32_t kSsrc = 0x481AD8D6;

    BackChannelRtpSink(uint8_t payloadType, uint32_t clockRate);

    // Appends the packets of one audio buffer; `now` drives the timestamp.
    void MakePackets(const uint8_t* data, std::size_t length,
                     std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    void Clear() { packets.clear(); }

    std::vector<std::shared_ptr<RtpPacket>> packets;

private:
    uint8_t m_payloadType;
    uint32_t m_clockRate;
    uint32_t m_timestamp = 10000;
    uint16_t m_sequence = 2000;
    bool m_firstCall = true;
    std::chrono::system_clock::time_point m_lastCallTime{};
};

} // namespace Corvane::Rtsp
