/*
 * Gathers metadata payloads into frames marked as XML. Setup falls back to a 90000 Hz clock if the
 * SDP gives none.
 */
#include "RtpSource/RtpMetaDataSource.h"

#include "Log.h"
#include "Media/MetadataSourceFrame.h"

namespace Corvane::Rtsp {

RtpMetaDataSource::RtpMetaDataSource() { m_acceptAnyExtension = false; }

void RtpMetaDataSource::Setup(const SdpMedia& media)
{
    RtpSource::Setup(media);
    if (m_clockRate == 0) {
        CLOG_INFO("", "[RTP-M][{}] Clockrate is 0, assume 90000, codecName={}", m_url, m_codecName);
        m_clockRate = 90000;
    }
}

bool RtpMetaDataSource::ProcessSpecialHeader(uint8_t*, size_t, size_t& skip)
{
    // A document may span several packets, and the marker bit shows its last one. The payload has
    // no header of its own, so nothing is skipped.
    m_endFlag = m_marker;
    skip = 0;
    return true;
}

std::shared_ptr<Media::MediaSourceFrameBase> RtpMetaDataSource::MakeFrame()
{
    auto frame = std::make_shared<Media::MetadataSourceFrame>(Buffer().Data(), Buffer().Length());
    FillBase(*frame);
    frame->metaDataType = static_cast<int32_t>(Media::MetadataType::Xml);
    return frame;
}

} // namespace Corvane::Rtsp
