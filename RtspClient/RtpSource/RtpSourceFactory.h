#pragma once

#include "Media/MediaSourceFrameBase.h"
#include "RtpSource/RtpSource.h"
#include "Sdp/SdpMedia.h"

#include <memory>
#include <string>

namespace Corvane::Rtsp {

// The depacketiser for a media description, chosen by its codec name (a
// metadata image session first, then H264, H265, JPEG or payload type 26,
// MPEG4-GENERIC, PCMU, DVI4, G726-*, VND.ONVIF.METADATA), already
// initialised and set up. Null for a media this client does not play.
std::shared_ptr<RtpSource> CreateRtpSource(const SdpMedia& media, const std::string& url, int streamMode,
                                           Media::MediaSourceFrameHandler frameCallback);

} // namespace Corvane::Rtsp
