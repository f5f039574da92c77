/*
 * Picks the depacketiser class for one SDP media and returns it ready for packets. The choice goes
 * by the metadata image flag, then by codec name or static payload type, and it also fixes the
 * starting buffer capacity. An unmatched media yields null before anything is initialised.
 */
#include "RtpSource/RtpSourceFactory.h"

#include "RtpSource/AacRtpSource.h"
#include "RtpSource/H264RtpSource.h"
#include "RtpSource/H265RtpSource.h"
#include "RtpSource/MjpegRtpSource.h"
#include "RtpSource/RtpAudioSource.h"
#include "RtpSource/RtpMetaDataSource.h"
#include "RtpSource/RtpMetaImageSource.h"

namespace Corvane::Rtsp {

std::shared_ptr<RtpSource> CreateRtpSource(const SdpMedia& media, const std::string& url, int streamMode,
                                           Media::MediaSourceFrameHandler frameCallback)
{
    // Static payload types may come without an rtpmap line (RFC 3551).
    SdpMedia described = media;
    // Filled in on the local copy, so the caller's description stays as it was and Setup() sees
    // the same name as the choice below.
    if (described.codecName.empty() && described.payloadType == 0)
        described.codecName = "PCMU";
    const std::string& codec = described.codecName;
    std::shared_ptr<RtpSource> source;
    size_t capacity = RtpSource::kSmallBufferCapacity;
    // Tested first: an image session described as JPEG would otherwise match the MJPEG branch and
    // deliver video frames instead of metadata frames.
    if (described.metaImage) {
        source = std::make_shared<RtpMetaImageSource>();
    } else if (codec == "H264") {
        source = std::make_shared<H264RtpSource>();
        capacity = RtpSource::kVideoBufferCapacity;
    } else if (codec == "H265") {
        source = std::make_shared<H265RtpSource>();
        capacity = RtpSource::kVideoBufferCapacity;
    } else if (codec == "JPEG" || described.payloadType == 26) {
        source = std::make_shared<MjpegRtpSource>();
        capacity = RtpSource::kVideoBufferCapacity;
    } else if (codec == "MPEG4-GENERIC") {
        source = std::make_shared<AacRtpSource>();
    } else if (codec == "PCMU" || codec == "DVI4" || codec == "G726-16" || codec == "G726-24" ||
               codec == "G726-32" || codec == "G726-40") {
        source = std::make_shared<RtpAudioSource>();
    } else if (codec == "VND.ONVIF.METADATA") {
        source = std::make_shared<RtpMetaDataSource>();
    } else {
        return nullptr;
    }
    // Initialize() has to precede Setup(), because the video Setup() looks at the stream mode
    // stored here.
    source->Initialize(url, streamMode, std::move(frameCallback), capacity);
    source->Setup(described);
    return source;
}

} // namespace Corvane::Rtsp
