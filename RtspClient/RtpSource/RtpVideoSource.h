/*
 * Declares the shared base of the video depacketisers. Subclasses set the protected codec and
 * frame type while parsing, and MakeFrame() copies them into each completed frame.
 */
#pragma once

#include "RtpSource/RtpSource.h"

#include <chrono>

namespace Corvane::Rtsp {

// Common part of the video depacketisers: picture size, frame type and the
// live receive statistics.
class RtpVideoSource : public RtpSource
{
public:
    void Setup(const SdpMedia& media) override;

    int Codec() const { return m_codec; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    float FrameRate() const { return m_frameRate; }

protected:
    std::shared_ptr<Media::MediaSourceFrameBase> MakeFrame() override;
    void LogLiveStatistics();

    int m_codec = 0;
    int m_frameType = 0;
    int m_width = 0;
    int m_height = 0;
    float m_frameRate = 0;
    std::chrono::steady_clock::time_point m_lastReportTime;
    std::chrono::steady_clock::time_point m_lastFrameTime;
    int m_frameCount = 0;
    // Both intervals are in milliseconds and restart with each report; a minimum of 0 means none
    // measured yet.
    int64_t m_maxInterval = 0;
    int64_t m_minInterval = 0;
    bool m_firstFrame = true;
};

} // namespace Corvane::Rtsp
