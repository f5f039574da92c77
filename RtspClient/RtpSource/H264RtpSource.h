#pragma once

#include "RtpSource/RtpVideoSource.h"

#include <map>
#include <string>

namespace Corvane::Rtsp {

// H.264 (RFC 6184): single NAL units, STAP-A/B, MTAP16/24 and FU-A/B into
// Annex B access units. A frame ends with the marker bit, so a picture of
// several slices is one frame. The SDP parameter sets are put in front of
// the first IDR slice of a key frame until the stream sends its own SPS.
class H264RtpSource : public RtpVideoSource
{
public:
    H264RtpSource();
    void Setup(const SdpMedia& media) override;

protected:
    bool ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip) override;
    bool WritePayload(const uint8_t* data, size_t length, size_t& remainBytes) override;
    bool BufferHasPicture() const override { return m_hasPicture; }
    void OnBufferCleared() override;

    std::map<std::string, std::string> m_fmtp;
    uint8_t m_nalType = 0;
    bool m_inbandSps = false;
    std::string m_parameterSets; // Annex B: start code + unit, per SDP parameter set
    bool m_hasPicture = false;   // the frame in progress holds a slice
    bool m_hasIdr = false;       // ... an IDR slice
};

} // namespace Corvane::Rtsp
