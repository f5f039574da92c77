/*
 * Adds picture size, frame type and codec to the frames that RtpSource completes, and logs receive
 * statistics for live streams. Setup() takes size and rate from the SDP, and MakeFrame() runs once
 * per completed frame, feeding the statistics before it builds the frame.
 */
#include "RtpSource/RtpVideoSource.h"

#include "Media/VideoSourceFrame.h"

#include <spdlog/spdlog.h>

namespace Corvane::Rtsp {

void RtpVideoSource::Setup(const SdpMedia& media)
{
    RtpSource::Setup(media);
    // The base leaves 0 for a missing rate; 90000 Hz is the usual RTP video clock.
    if (m_clockRate == 0)
        m_clockRate = 90000;
    m_width = media.width > 0 ? media.width : 0;
    m_height = media.height > 0 ? media.height : 0;
    m_frameRate = media.frameRate;
    if (m_streamMode == static_cast<int>(StreamMode::Live)) {
        m_firstFrame = true;
        m_frameCount = 0;
        m_maxInterval = 0;
        m_minInterval = 0;
    }
}

std::shared_ptr<Media::MediaSourceFrameBase> RtpVideoSource::MakeFrame()
{
    if (m_streamMode == static_cast<int>(StreamMode::Live))
        LogLiveStatistics();
    // Recorder playback: a new command's first frame that is not a key frame
    // still marks the break in the sequence.
    if (m_streamMode == static_cast<int>(StreamMode::RecorderPlayback) && m_cseq != m_lastFrameCseq &&
        m_frameType != static_cast<int>(Media::VideoFrameType::KeyFrame))
        ++m_frameSequence;
    auto frame = std::make_shared<Media::VideoSourceFrame>(Buffer().Data(), Buffer().Length());
    FillBase(*frame);
    frame->rtpTimestampMsec = m_frameRtpMs;
    frame->cseq = m_cseq;
    frame->frameType = m_frameType;
    frame->videoCodec = m_codec;
    frame->width = m_width;
    frame->height = m_height;
    frame->frameRate = m_frameRate;
    return frame;
}

void RtpVideoSource::LogLiveStatistics()
{
    auto stat = spdlog::get("stat");
    // Without a "stat" logger at info level the counters stay untouched, so the first-frame line
    // appears once logging is on.
    if (!stat || !stat->should_log(spdlog::level::info))
        return;
    using namespace std::chrono;
    const auto now = steady_clock::now();
    // The first frame has no predecessor to measure against, so it only reports the start-up time
    // and sets the reference points.
    if (m_firstFrame) {
        m_firstFrame = false;
        stat->info("[RTP-V LIVE] url={}, first video time={} ms elapsed, {}, {}x{}", m_url,
                   duration_cast<milliseconds>(now - m_startTime).count(), m_codecName, m_width, m_height);
        m_lastReportTime = now;
        m_lastFrameTime = now;
        m_frameCount = 0;
        m_maxInterval = m_minInterval = 0;
        return;
    }
    ++m_frameCount;
    const int64_t interval = duration_cast<milliseconds>(now - m_lastFrameTime).count();
    m_lastFrameTime = now;
    if (interval > m_maxInterval)
        m_maxInterval = interval;
    // Zero stands for "no minimum yet", so intervals below one millisecond are left out.
    if (interval > 0 && (m_minInterval == 0 || interval < m_minInterval))
        m_minInterval = interval;
    const int64_t elapsed = duration_cast<milliseconds>(now - m_lastReportTime).count();
    // Reports come after more than one second at debug level, otherwise after more than five
    // minutes.
    const int64_t period = stat->should_log(spdlog::level::debug) ? 1000 : 300000;
    if (elapsed > period) {
        stat->info("[RTP-V LIVE] url={}, elasped={} ms, {}, {}x{}, {} frames, max={}, min={}", m_url, elapsed,
                   m_codecName, m_width, m_height, m_frameCount, m_maxInterval, m_minInterval);
        m_lastReportTime = now;
        m_frameCount = 0;
        m_maxInterval = m_minInterval = 0;
    }
}

} // namespace Corvane::Rtsp
