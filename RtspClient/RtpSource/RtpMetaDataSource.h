#pragma once

#include "RtpSource/RtpSource.h"

namespace Corvane::Rtsp {

// ONVIF metadata stream: the XML text of the packets up to the marker bit.
class RtpMetaDataSource : public RtpSource
{
public:
    RtpMetaDataSource();
    void Setup(const SdpMedia& media) override;

protected:
    bool ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip) override;
    std::shared_ptr<Media::MediaSourceFrameBase> MakeFrame() override;
};

} // namespace Corvane::Rtsp
