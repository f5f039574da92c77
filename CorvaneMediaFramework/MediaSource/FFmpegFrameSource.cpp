#include "MediaSource/FFmpegFrameSource.h"

#include "Decoder/AudioDecoder.h"
#include "Decoder/VideoDecoder.h"
#include "DecoderManager/DecodeMethod.h"
#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "MediaSource/FFmpegCodecParam.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Corvane::Media {

namespace {
constexpr const char* kFFmpegFrameSourceTag = "[FFmpegFrameSource] ";
constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerUs = 1000;
constexpr int64_t kNsPerSecond = 1000000000;
// Failed decodes in a row, with no picture shown since the file opened,
// after which the file counts as one that cannot be shown.
constexpr int kFailedDecodesBeforeInvalid = 30;

spdlog::logger* statisticsLogger()
{
    if (auto logger = spdlog::get("stat"))
        return logger.get();
    return spdlog::default_logger_raw();
}
} // namespace

FFmpegFrameSource::FFmpegFrameSource(std::shared_ptr<MediaSourceFrameQueue> queue, bool isSequence, QObject* parent)
    : FFmpegFrameSource(std::move(queue), isSequence, Services{}, parent)
{
}

FFmpegFrameSource::FFmpegFrameSource(std::shared_ptr<MediaSourceFrameQueue> queue, bool isSequence,
                                     Services services, QObject* parent)
    : FrameSourceBase(parent)
    , m_queue(queue ? std::move(queue) : std::make_shared<MediaSourceFrameQueue>())
    , m_services(std::move(services))
    , m_isSequence(isSequence)
{
    if (!m_services.clock)
        m_services.clock = IMediaClock::steady();
    m_videoDecoder = new VideoDecoder(nullptr, false, m_isSequence, m_services.decoderManager, nullptr);
    m_audioDecoder = new AudioDecoder(nullptr);
    m_auxVideoDecoder = new VideoDecoder(nullptr, true, true, m_services.decoderManager, nullptr);
    m_periodStartNs = m_services.clock->nowNs();
    // A frame entering an empty queue wakes the worker.
    m_queue->setWakeHandler([this] { m_wake.raise(); });
    CLOG_DEBUG(kFFmpegFrameSourceTag, "FFmpegFrameSource() THREAD START");
}

FFmpegFrameSource::~FFmpegFrameSource()
{
    m_queue->setWakeHandler({});
    m_stopping = true;
    m_wake.raise();
    stop();
    m_keyFrameGroup.clear();
    CLOG_DEBUG(kFFmpegFrameSourceTag, "~FFmpegFrameSource() THREAD END");
    delete m_auxVideoDecoder;
    delete m_audioDecoder;
    delete m_videoDecoder;
}

// --- requests -----------------------------------------------------------------

void FFmpegFrameSource::raise()
{
    m_wake.raise();
}

void FFmpegFrameSource::play(float speed, uint8_t seekSerial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqPlay = true;
        m_requestedSpeed = speed;
        m_requestedSerial = seekSerial;
    }
    setSpeedValue(speed);
    raise();
}

void FFmpegFrameSource::setSpeed(float speed, uint8_t seekSerial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqSetSpeed = true;
        m_requestedSpeed = speed;
        m_requestedSerial = seekSerial;
    }
    setSpeedValue(speed);
    raise();
}

void FFmpegFrameSource::pause(uint8_t seekSerial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqPause = true;
        m_requestedSerial = seekSerial;
    }
    raise();
}

void FFmpegFrameSource::seek(qint64 /*timeMsec: the reader moves, the source only follows the serial*/,
                             uint8_t seekSerial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqSeek = true;
        m_requestedSerial = seekSerial;
    }
    raise();
}

void FFmpegFrameSource::step(bool isForward, uint8_t seekSerial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqStep = true;
        m_requestedSerial = seekSerial;
        m_requestedStepForward = isForward;
    }
    raise();
}

void FFmpegFrameSource::sleep(bool isOn)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqSleep = true;
        m_requestedSleep = isOn;
    }
    raise();
}

void FFmpegFrameSource::setMediaName(const QString& name)
{
    FrameSourceBase::setMediaName(name);
    setSupportPlayback(true);
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_workerName = mediaNameUtf8();
        m_nameChanged = true;
    }
    raise();
}

void FFmpegFrameSource::requestLastVideoFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqLastVideoFrame = true;
    }
    raise();
}

void FFmpegFrameSource::requestLastOriginalVideoImage()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqLastOriginalImage = true;
    }
    raise();
}

void FFmpegFrameSource::setOutputSize(QSize size)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_requestedOutputSize = size; // applied with the next step
}

void FFmpegFrameSource::setKeepOriginalSize(bool keep)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_requestedKeepOriginal = keep;
}

void FFmpegFrameSource::setOutputFormat(int format)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedOutputFormat = format;
        m_reqOutputFormat = true;
    }
    raise();
}

void FFmpegFrameSource::setOutputMaxLength(int maxLength)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedMaxLength = maxLength;
        m_reqOutputMaxLength = true;
    }
    raise();
}

// --- worker -------------------------------------------------------------------

void FFmpegFrameSource::loopTask()
{
    if (m_stopping.load()) {
        std::this_thread::yield(); // stop() is about to end the loop
        return;
    }
    IMediaClock& clock = *m_services.clock;
    const int64_t now = clock.nowNs();
    const int64_t next = step(now);
    if (next > now && !m_stopping.load())
        clock.waitUntil(m_wake, next);
}

int64_t FFmpegFrameSource::step(int64_t now)
{
    processRequests(now);
    if (m_sleeping)
        return IMediaClock::kNoDeadline; // only a request wakes a sleeping source
    updateStatistics(now);
    const int64_t nextSecond = m_periodStartNs + kNsPerSecond;

    // Frames leave the queue until a video frame has to wait; at most one
    // picture is presented per step, so requests are looked at in between.
    bool presented = false;
    while (!presented && !m_stopping.load()) {
        std::shared_ptr<MediaSourceFrameBase> frame;
        if (!m_queue->front(frame))
            return nextSecond;
        int64_t due = IMediaClock::kNoDeadline;
        if (!handleFrontFrame(now, frame, &presented, &due))
            return std::min(nextSecond, std::max(due, now + 1));
    }
    return now;
}

bool FFmpegFrameSource::handleFrontFrame(int64_t now, const std::shared_ptr<MediaSourceFrameBase>& frame,
                                         bool* presented, int64_t* dueNs)
{
    if (!frame) {
        m_queue->popFront();
        return true;
    }
    switch (static_cast<MediaType>(frame->getMediaType())) {
    case MediaType::VideoParam:
        m_queue->popFront();
        if (auto parameters = std::dynamic_pointer_cast<FFmpegCodecParam>(frame)) {
            m_videoDecoder->outParam.width = m_outputSize.width();
            m_videoDecoder->outParam.height = m_outputSize.height();
            m_videoDecoder->outParam.keepSourceSize = m_keepOriginal;
            m_videoDecoder->openWithFFmpegCodecParam(parameters->parameters());
            m_failedDecodes = 0;
            m_shownSinceOpen = false;
            m_auxVideoDecoder->outParam.width = m_outputSize.width();
            m_auxVideoDecoder->outParam.height = m_outputSize.height();
            m_auxVideoDecoder->outParam.keepSourceSize = true;
            m_auxVideoDecoder->openWithFFmpegCodecParam(parameters->parameters());
        }
        return true;
    case MediaType::AudioParam:
        m_queue->popFront();
        if (auto parameters = std::dynamic_pointer_cast<FFmpegCodecParam>(frame))
            m_audioDecoder->openWithFFmpegCodecParam(parameters->parameters());
        return true;
    case MediaType::Video:
        if (auto video = std::dynamic_pointer_cast<VideoSourceFrame>(frame)) {
            if (!handleVideoFrame(now, video, dueNs))
                return false;
            *presented = true;
            return true;
        }
        m_queue->popFront();
        return true;
    case MediaType::Audio: m_queue->popFront(); handleAudioFrame(frame); return true;
    case MediaType::Metadata: m_queue->popFront(); handleMetaFrame(frame); return true;
    case MediaType::Subtitle:
        m_queue->popFront();
        // The reader queues a subtitle stream's parameters under the same
        // type; they carry no text.
        if (!std::dynamic_pointer_cast<FFmpegCodecParam>(frame))
            handleSubtitleFrame(frame);
        return true;
    }
    m_queue->popFront();
    return true;
}

void FFmpegFrameSource::processRequests(int64_t now)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    if (m_nameChanged) {
        m_nameChanged = false;
        m_videoDecoder->mediaName = m_workerName;
    }
    const bool audioRequested = enableAudioOut();
    if (audioRequested != m_audioEnabled) {
        CLOG_DEBUG(kFFmpegFrameSourceTag, "Audio Enable Status Changed, name={}, before={}, now={}", m_workerName, m_audioEnabled,
                   audioRequested);
        m_audioEnabled = audioRequested;
    }
    if (m_requestedOutputSize != m_outputSize) {
        CLOG_DEBUG(kFFmpegFrameSourceTag, "Video Output Status Changed, name={}, before={}x{}, now={}x{}", m_workerName,
                   m_outputSize.width(), m_outputSize.height(), m_requestedOutputSize.width(),
                   m_requestedOutputSize.height());
        m_outputSize = m_requestedOutputSize;
    }
    m_keepOriginal = m_requestedKeepOriginal;
    if (m_reqOutputFormat) {
        m_reqOutputFormat = false;
        m_videoDecoder->outParam.format = static_cast<VideoOutputFormat>(m_requestedOutputFormat);
    }
    if (m_reqOutputMaxLength) {
        m_reqOutputMaxLength = false;
        m_videoDecoder->outParam.maxLength = m_requestedMaxLength;
    }

    if (m_requestedSerial != m_serial) {
        m_serial = m_requestedSerial;
        CLOG_DEBUG(kFFmpegFrameSourceTag, "resetPlay(), name={}", m_workerName);
        m_lastTimestamp = kInvalidTimestamp;
        m_videoDecoder->flush();
        m_audioDecoder->flush();
        m_auxVideoDecoder->flush();
        m_stepForward = false;
    }
    if (m_reqSetSpeed) {
        m_reqSetSpeed = false;
        m_speed = m_requestedSpeed;
    }
    m_reqSeek = false;
    if (m_reqPause) {
        m_reqPause = false;
        m_speed = 0.0f;
    }
    if (m_reqPlay) {
        m_reqPlay = false;
        m_speed = m_requestedSpeed;
        m_lastTimestamp = kInvalidTimestamp;
    }
    if (m_reqStep) {
        m_reqStep = false;
        m_stepForward = m_requestedStepForward;
        m_lastTimestamp = kInvalidTimestamp;
    }
    if (m_reqSleep) {
        m_reqSleep = false;
        if (m_requestedSleep != m_sleeping) {
            m_sleeping = m_requestedSleep;
            m_lastTimestamp = kInvalidTimestamp;
            resetStatistics(now);
            m_speed = 1.0f;
        }
    }
    if (m_reqLastVideoFrame) {
        m_reqLastVideoFrame = false;
        CLOG_DEBUG(kFFmpegFrameSourceTag, "Last Video Frame requested!");
        outputLastVideoFrame();
    }
    if (m_reqLastOriginalImage) {
        m_reqLastOriginalImage = false;
        outputLastOriginalVideoImage(m_videoDecoder, m_auxVideoDecoder, m_lastDecodeMethod, m_outputSize);
    }
}

void FFmpegFrameSource::resetStatistics(int64_t now)
{
    m_periodFrames = 0;
    m_periodBytes = 0;
    m_periodStartNs = now;
}

void FFmpegFrameSource::updateStatistics(int64_t now)
{
    const int64_t elapsedMs = (now - m_periodStartNs) / kNsPerMs;
    if (elapsedMs < 1000)
        return;
    const float tick = static_cast<float>(elapsedMs) / 1000.0f;
    const float fps = static_cast<float>(m_periodFrames) / tick;
    const float kbps = static_cast<float>(m_periodBytes) / tick * 8.0f / 1000.0f;
    auto* stat = statisticsLogger();
    if (stat && stat->should_log(spdlog::level::debug))
        stat->debug("VideoFile Frame Stat::name={}, tick={:.2f}, fps={:.2f}, kbps={:.2f}, frames={}, bytes={}",
                    m_workerName, tick, fps, kbps, m_periodFrames, m_periodBytes);
    setVideoFps(fps);
    setVideoKbps(kbps);
    resetStatistics(now);
}

bool FFmpegFrameSource::handleVideoFrame(int64_t now, const std::shared_ptr<VideoSourceFrame>& frame,
                                         int64_t* dueNs)
{
    if (frame->cseq != m_serial) {
        // A frame of another serial: an old one is dropped; a newer one waits
        // at the front until its serial is applied here too.
        if (m_lastTimestamp == kInvalidTimestamp) {
            m_queue->popFront();
            return true;
        }
        *dueNs = IMediaClock::kNoDeadline;
        return false;
    }
    const int64_t t = frame->playbackTimeMsec != -1 ? frame->playbackTimeMsec : frame->timestampMsec;
    if (frame->discontinuity || m_lastTimestamp == kInvalidTimestamp) {
        CLOG_DEBUG(kFFmpegFrameSourceTag, "calcPlayTime(), reset timestamp value, return true, name={}", m_workerName);
        m_carryUsec = 0;
    } else if (!m_shownSinceOpen && m_speed != 0.0f) {
        // Until the file's first picture is out, the packets only fill the
        // decoder's reordering delay (B-frames): they go in at once, and the
        // picture shows when it is decoded rather than that many frame
        // periods later. The pace holds from that picture on.
        m_carryUsec = 0;
    } else if ((m_speed > 0.0f && m_lastTimestamp > t) || (m_speed < 0.0f && m_lastTimestamp < t)) {
        m_carryUsec = 0; // behind the playing direction: at once
    } else if (m_speed == 0.0f) {
        *dueNs = IMediaClock::kNoDeadline;
        return false;
    } else {
        const int64_t distanceUsec = std::llabs(t - m_lastTimestamp) * 1000;
        const float speed = std::fabs(m_speed);
        const int64_t elapsedUsec = (now - m_lastClockNs) / kNsPerUs;
        const int64_t playedUsec = static_cast<int64_t>(static_cast<float>(elapsedUsec) * speed) + m_carryUsec;
        if (playedUsec < distanceUsec) {
            // Due once the play clock has covered the rest of the distance.
            const double restUsec = static_cast<double>(distanceUsec - m_carryUsec) / speed;
            *dueNs = m_lastClockNs + static_cast<int64_t>(std::ceil(restUsec)) * kNsPerUs;
            return false;
        }
        m_carryUsec = std::min(playedUsec - distanceUsec, distanceUsec);
    }

    m_lastTimestamp = t;
    m_lastClockNs = now;
    m_queue->popFront();
    updateVideoInfo(*frame, m_videoDecoder->method());

    // A single frame shown while paused (after a seek or a backward step)
    // must come out of the decoder at once.
    const bool lowDelay = m_speed == 0.0f && !m_stepForward;
    std::shared_ptr<VideoOutputFrame> picture;
    std::string error;
    m_videoDecoder->setShownWhilePaused(m_speed == 0.0f);
    const int result = m_videoDecoder->decodeStart(frame, picture, m_keepOriginal, m_outputSize.width(),
                                                   m_outputSize.height(), lowDelay, error);
    const VideoDecoder::DecodeSkip skip = m_videoDecoder->lastSkip();
    if (m_speed == 0.0f && skip == VideoDecoder::DecodeSkip::KeyFramesOnly)
        m_lastTimestamp = kInvalidTimestamp; // a step passed over for key frames only goes on to the next key frame
    m_decodeLog.note(now, result, skip, frame->frameType == static_cast<int32_t>(VideoFrameType::KeyFrame),
                     m_workerName, error);
    if (result != DecodeSuccess) {
        // A file whose pictures never decode would show "Loading" for ever;
        // frames the decoder passed over on purpose do not count.
        if (skip == VideoDecoder::DecodeSkip::None && !m_shownSinceOpen && m_failedDecodes < kFailedDecodesBeforeInvalid
            && ++m_failedDecodes == kFailedDecodesBeforeInvalid) {
            CLOG_WARN(kFFmpegFrameSourceTag, "no picture of the file could be decoded, name={}, failedDecodes={}", m_workerName,
                      m_failedDecodes);
            setStatus(Failed_InvalidMedia);
        }
    } else if (picture) {
        m_shownSinceOpen = true;
        m_failedDecodes = 0;
        setStatus(Loaded);
        const QSize outSizeBefore = videoOutSize();
        outputVideoFrame(picture);
        if (videoOutSize() != outSizeBefore)
            CLOG_DEBUG(kFFmpegFrameSourceTag, "setVideoOutSize(), width={}x{}", picture->width, picture->height);
    }
    keepForOriginalImage(frame, m_lastDecodeMethod, m_videoDecoder->skipsLoopFilter());
    return true;
}

void FFmpegFrameSource::updateVideoInfo(const VideoSourceFrame& frame, int method)
{
    if (frame.width != videoSize().width() || frame.height != videoSize().height()) {
        CLOG_DEBUG(kFFmpegFrameSourceTag, "Resolution changed, {}x{}", frame.width, frame.height);
        setVideoSize(QSize(frame.width, frame.height));
    }
    if (frame.videoCodec != m_lastVideoCodec || method != m_lastDecodeMethod) {
        m_lastVideoCodec = frame.videoCodec;
        m_lastDecodeMethod = method;
        setVideoCodec(videoCodecLabel(frame.videoCodec, method));
    }
    ++m_periodFrames;
    m_periodBytes += frame.dataSize;
}

void FFmpegFrameSource::handleAudioFrame(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    auto audio = std::dynamic_pointer_cast<AudioSourceFrame>(frame);
    if (!audio || audio->cseq != m_serial)
        return;
    if (audio->audioCodec != m_lastAudioCodec) {
        m_lastAudioCodec = audio->audioCodec;
        setAudioCodec(audioCodecName(audio->audioCodec));
    }
    if (!m_audioEnabled || m_speed != 1.0f)
        return;
    std::shared_ptr<AudioOutputFrame> output;
    if (m_audioDecoder->decodeStart(audio, output) == 0 && output) {
        output->sourceId = sourceId();
        emit newAudioFrame(output);
    }
}

void FFmpegFrameSource::handleMetaFrame(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (frame->cseq != m_serial)
        return;
    const char* bytes = reinterpret_cast<const char*>(frame->data.get());
    const size_t size = bytes ? frame->dataSize : 0;
    const size_t length = size ? strnlen(bytes, size) : 0;
    emit newMetaFrame(std::make_shared<MetaFrame>(std::string(bytes ? bytes : "", length),
                                                  static_cast<int64_t>(frame->dataSize)));
}

void FFmpegFrameSource::handleSubtitleFrame(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (frame->cseq != m_serial)
        return;
    const char* bytes = reinterpret_cast<const char*>(frame->data.get());
    const size_t size = bytes ? frame->dataSize : 0;
    const size_t length = size ? strnlen(bytes, size) : 0;
    setSubtitle(QString::fromUtf8(bytes ? bytes : "", static_cast<int>(length)));
}

} // namespace Corvane::Media
