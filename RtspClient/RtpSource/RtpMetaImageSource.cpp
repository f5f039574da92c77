/*
 * Wraps the finished image buffer of the MJPEG depacketiser in a metadata frame of type Image,
 * adding the current cseq and image identifier.
 */
#include "RtpSource/RtpMetaImageSource.h"

#include "Media/MetadataSourceFrame.h"

namespace Corvane::Rtsp {

std::shared_ptr<Media::MediaSourceFrameBase> RtpMetaImageSource::MakeFrame()
{
    auto frame = std::make_shared<Media::MetadataSourceFrame>(Buffer().Data(), Buffer().Length());
    FillBase(*frame);
    frame->metaDataType = static_cast<int32_t>(Media::MetadataType::Image);
    frame->cseq = m_cseq;
    frame->imageId = m_imageId;
    return frame;
}

} // namespace Corvane::Rtsp
