#pragma once

#include "RtpSource/RtpAudioSource.h"

#include <map>
#include <string>

namespace Corvane::Rtsp {

// MPEG4-GENERIC (RFC 3640): the AU-header section is skipped and the
// access-unit data of the packets up to the marker bit form one frame.
class AacRtpSource : public RtpAudioSource
{
public:
    void Setup(const SdpMedia& media) override;
    int SizeLength() const { return m_sizeLength; }

protected:
    bool ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip) override;
    bool FramesSpanPackets() const override { return true; }

    std::map<std::string, std::string> m_fmtp;
    int m_sizeLength = 0;
};

} // namespace Corvane::Rtsp
