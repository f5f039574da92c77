#pragma once

#include "RtpSource/RtpVideoSource.h"

#include <array>
#include <cstdint>

namespace Corvane::Rtsp {

// RTP/JPEG (RFC 2435): rebuilds the JPEG header of every frame (from the
// in-band quantisation tables or from Q) in front of the scan data; a frame
// ends with the marker bit. Every frame is a key frame.
class MjpegRtpSource : public RtpVideoSource
{
public:
    static constexpr size_t kHeaderBufferSize = 1055;

    MjpegRtpSource();
    void Setup(const SdpMedia& media) override;
    uint32_t ImageId() const { return m_imageId; }

    // The 128 bytes of the luminance and chrominance tables for a Q below 128
    // (RFC 2435 Appendix A), in zig-zag order.
    static void MakeTables(int q, uint8_t* tables);

protected:
    bool ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip) override;
    bool WritePayload(const uint8_t* data, size_t length, size_t& remainBytes) override;
    void ReadExtensionSegments();
    // Returns the header length written into m_header.
    size_t MakeJpegHeader(int type, int restartInterval, const uint8_t* tables, size_t tableBytes);

    bool m_sofFromExtension = false;
    bool m_sosFromExtension = false;
    std::array<uint8_t, 19> m_sof{};
    std::array<uint8_t, 12> m_sos{};
    std::array<uint8_t, kHeaderBufferSize> m_header{};
    uint32_t m_imageId = 0;
    size_t m_headerLength = 0; // header built for the frame that this packet starts
};

} // namespace Corvane::Rtsp
