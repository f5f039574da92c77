#include "MediaSource/DecodeFailureLog.h"

#include "Decoder/BaseVideoDecoder.h"
#include "Log.h"

namespace Corvane::Media {

DecodeFailureLog::DecodeFailureLog(const char* tag)
    : m_tag(tag)
{
}

void DecodeFailureLog::note(int64_t nowNs, int result, VideoDecoder::DecodeSkip skip, bool keyFrame,
                            const std::string& name, const std::string& message)
{
    using Skip = VideoDecoder::DecodeSkip;
    if (result == DecodeSuccess) {
        // Key frames decode while only key frames are shown; the stretch
        // ends when any other frame decodes again.
        if (m_skipLogged != Skip::None && (!keyFrame || m_skipLogged == Skip::WaitingForKeyFrame)) {
            CLOG_DEBUG(m_tag, "video frames decoded again, name={}", name);
            m_skipLogged = Skip::None;
        }
        return;
    }
    if (skip != Skip::None) {
        if (skip != m_skipLogged) {
            CLOG_DEBUG(m_tag, "video frames passed over, name={}, reason={}", name, message);
            m_skipLogged = skip;
        }
        return;
    }
    if (m_failureLogged && nowNs - m_lastFailureLogNs < kFailurePeriodNs)
        return;
    CLOG_WARN(m_tag, "video decode failed, name={}, msg={}", name, message);
    m_lastFailureLogNs = nowNs;
    m_failureLogged = true;
    ++m_failuresLogged;
}

} // namespace Corvane::Media
