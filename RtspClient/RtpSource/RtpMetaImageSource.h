#pragma once

#include "RtpSource/MjpegRtpSource.h"

namespace Corvane::Rtsp {

// JPEG images of a metadata image session, depacketised as RTP/JPEG and
// delivered as metadata frames with their image identifier.
class RtpMetaImageSource : public MjpegRtpSource
{
protected:
    std::shared_ptr<Media::MediaSourceFrameBase> MakeFrame() override;
};

} // namespace Corvane::Rtsp
