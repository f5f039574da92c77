#pragma once

#include "RtpSource/RtpVideoSource.h"

#include <map>
#include <string>

namespace Corvane::Rtsp {

// H.265 (RFC 7798): single NAL units, aggregation packets and fragmentation
// units into Annex B access units; a frame ends with the marker bit. Key
// frames are the pictures of IRAP type. The SDP's VPS, SPS and PPS are put
// in front of the first IRAP picture until the stream sends its own SPS.
class H265RtpSource : public RtpVideoSource
{
public:
    H265RtpSource();
    void Setup(const SdpMedia& media) override;
    bool DonlPresent() const { return m_donlPresent; }

protected:
    bool ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip) override;
    bool WritePayload(const uint8_t* data, size_t length, size_t& remainBytes) override;
    bool BufferHasPicture() const override { return m_hasPicture; }
    void OnBufferCleared() override;

    std::map<std::string, std::string> m_fmtp;
    uint8_t m_nalType = 0;
    bool m_donlPresent = false;
    bool m_inbandSps = false;
    std::string m_vps;
    std::string m_sps;
    std::string m_pps;
    bool m_hasPicture = false;
    bool m_hasIrap = false;
    bool m_firstAggregated = true; // next unit of an aggregation packet is its first
};

} // namespace Corvane::Rtsp
