/*
 * Reads a recording on a worker thread and queues its frames while other threads steer it. Each
 * request function stores its arguments and a flag under m_requestMutex, then raises m_wake; the
 * next loopTask() pass applies them through applyRequests(). The pass then makes at most one
 * readNextFrame() call, queues the result as video or audio, and waits on the clock. The serial
 * ties both sides together: a changed one empties the queue and seeks, and audio frames are
 * stamped with it.
 */
#include "MediaSource/FileReaderBase.h"

#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameQueue.h"

#include <QFileInfo>

#include <cstdlib>
#include <thread>

namespace Corvane::Media {

namespace {
constexpr const char* kFileReaderBaseTag = "[FRB-R] ";
constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kIdleWaitNs = 16 * kNsPerMs;
constexpr int64_t kRecordWaitNs = 1 * kNsPerMs;

// Both ends count as normal: 0 (paused) and 2.0 pass, while 2.5 and every negative speed fail and
// make playback hop between key frames.
bool withinNormalRange(float speed)
{
    return speed >= 0.0f && speed <= 2.0f;
}
} // namespace

FileReaderBase::FileReaderBase(std::shared_ptr<IMediaClock> clock, QObject* parent)
    : QObject(parent)
    , m_queue(std::make_shared<MediaSourceFrameQueue>())
    , m_clock(clock ? std::move(clock) : IMediaClock::steady())
{
    CLOG_DEBUG(kFileReaderBaseTag, "FileReaderBase()");
}

FileReaderBase::~FileReaderBase()
{
    stopWorker();
    CLOG_DEBUG(kFileReaderBaseTag, "FileReaderBase::release()");
    CLOG_DEBUG(kFileReaderBaseTag, "~FileReaderBase()");
}

void FileReaderBase::stopWorker()
{
    // Set before the wake, so that a worker roused from its wait finds the flag and returns from
    // loopTask() without another read.
    m_stopping = true;
    m_wake.raise();
    stop();
}

void FileReaderBase::release()
{
    CLOG_DEBUG(kFileReaderBaseTag, "FileReaderBase::release()");
}

// --- requests -----------------------------------------------------------------

void FileReaderBase::open(const QString& path)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        // Two opens before the worker's next pass collapse into one, and the later path wins.
        m_requestedPath = path;
        m_reqOpen = true;
    }
    m_wake.raise();
}

void FileReaderBase::close()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqClose = true;
    }
    m_wake.raise();
}

void FileReaderBase::checkPassword(const QString& password)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedPassword = password;
        m_reqPassword = true;
    }
    m_wake.raise();
}

void FileReaderBase::seek(qint64 timeMsec, uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedTimeMsec = timeMsec;
        // The worker seeks only if this differs from the serial in force; otherwise the stored
        // time has no effect.
        m_requestedSerial = serial;
        m_reqSeek = true;
    }
    m_wake.raise();
}

void FileReaderBase::setSpeed(float speed, qint64 lastPlaybackTimeMsec, uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedSpeed = speed;
        m_requestedTimeMsec = lastPlaybackTimeMsec;
        m_requestedSerial = serial;
        m_reqSpeed = true;
    }
    m_wake.raise();
}

void FileReaderBase::play(qint64 lastPlaybackTimeMsec, float speed, uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedSpeed = speed;
        m_requestedTimeMsec = lastPlaybackTimeMsec;
        m_requestedSerial = serial;
        m_reqPlay = true;
    }
    m_wake.raise();
}

void FileReaderBase::pause(uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedSerial = serial;
        m_reqPause = true;
    }
    m_wake.raise();
}

void FileReaderBase::step(bool forward, qint64 lastPlaybackTimeMsec, uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedStepForward = forward;
        // A backward step aims 5 ms before the last shown time, so 1000 becomes 995 and the seek
        // target lies ahead of that frame.
        m_requestedTimeMsec = forward ? lastPlaybackTimeMsec : lastPlaybackTimeMsec - 5;
        m_requestedSerial = serial;
        m_reqStep = true;
    }
    m_wake.raise();
}

void FileReaderBase::sleep(bool on)
{
    CLOG_DEBUG(kFileReaderBaseTag, "sleep(), isOn={}", on);
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedSleep = on;
        m_reqSleep = true;
    }
    m_wake.raise();
}

QMap<qint64, qint64> FileReaderBase::getTimeline()
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    QMap<qint64, qint64> timeline;
    for (const auto& range : m_recordedRanges)
        timeline.insert(range.first, range.second); // a later range with the same start wins
    return timeline;
}

// --- worker -------------------------------------------------------------------

void FileReaderBase::loopTask()
{
    if (m_stopping.load()) {
        std::this_thread::yield(); // stop() is about to end the loop
        return;
    }
    applyRequests();
    // The queue test includes the limit, so a pass still reads when exactly kMaxQueuedFrames are
    // waiting.
    const bool mayRead = !m_sleeping && m_file.isOpen() && m_stream.device() && !m_hold
        && m_queue->size() <= kMaxQueuedFrames;
    int64_t waitNs = kIdleWaitNs;
    if (mayRead && readNextFrame()) {
        if (m_mediaType == 1) {
            pushVideoFrame();
            // At speed 0 one video frame goes out, then reading stops until play, step or
            // resetForSerial() clears m_hold. This is how a seek or step while paused yields a
            // single new picture.
            if (m_speed == 0.0f)
                m_hold = true;
        } else if (m_mediaType == 2 && m_speed == 1.0f) {
            pushAudioFrame(); // audio only at normal speed, never while paused
        }
        waitNs = kRecordWaitNs;
    }
    if (!m_stopping.load())
        m_clock->waitUntil(m_wake, m_clock->nowNs() + waitNs);
}

// Also used on falling asleep. With m_lastVideoTimeMsec at 0, the next video frame at normal speed
// counts as a discontinuity if its timestamp exceeds kDiscontinuityMsec.
void FileReaderBase::resetForSerial()
{
    m_queue->clear();
    m_videoCounter = m_audioCounter = 0;
    m_lastVideoTimeMsec = 0;
    m_hold = false;
}

void FileReaderBase::applyRequests()
{
    // Held to the end, so _open(), release(), _checkPassword() and _seek() run under it and must
    // not lock it again: std::mutex is not recursive. Callers of the request functions block
    // meanwhile.
    std::lock_guard<std::mutex> lock(m_requestMutex);
    if (m_reqOpen) {
        m_reqOpen = false;
        _open();
    }
    if (m_reqClose) {
        m_reqClose = false;
        release();
    }
    if (m_reqPassword) {
        m_reqPassword = false;
        _checkPassword();
    }
    if (m_reqSpeed) {
        m_reqSpeed = false;
        m_speed = m_requestedSpeed;
    }
    m_reqSeek = false; // the seek itself comes with its serial
    if (m_reqPlay) {
        m_reqPlay = false;
        m_speed = m_requestedSpeed;
        m_hold = false;
    }
    if (m_reqPause) {
        m_reqPause = false;
        m_speed = 0.0f;
    }
    if (m_reqStep) {
        m_reqStep = false;
        m_lastStepForward = m_requestedStepForward;
        m_hold = false;
    }
    // Tested for inequality, not order, so the step from 255 to 0 when the uint8_t wraps still
    // counts as new. It comes after the open, so the seek acts on the newly opened file.
    if (m_requestedSerial != m_serial) {
        m_serial = m_requestedSerial;
        resetForSerial();
        _seek(m_requestedTimeMsec);
    }
    if (m_reqSleep) {
        m_reqSleep = false;
        if (m_requestedSleep != m_sleeping) {
            m_sleeping = m_requestedSleep;
            m_speed = 1.0f;
            if (m_sleeping) {
                // Must be saved before resetForSerial(), which zeroes m_lastVideoTimeMsec.
                m_resumeTimeMsec = m_lastVideoTimeMsec;
                resetForSerial();
            } else if (m_resumeTimeMsec != 0) {
                // A resume time of 0 means no position was saved, and waking then leaves the read
                // position alone.
                _seek(m_resumeTimeMsec);
            }
        }
    }
}

void FileReaderBase::applyVideoTimingRules(int frameType, qint64 timestampMsec)
{
    if (frameType == 1) {
        const qint64 distance = std::llabs(m_lastKeyFrameTimeMsec - timestampMsec);
        // Key frames at 4000 and 5000 give an interval of 1000, in either direction of play. A
        // distance at or over the limit, as after a long seek, keeps the previous interval.
        if (distance < kKeyFrameIntervalLimitMsec)
            m_keyFrameIntervalMsec = distance;
        m_lastKeyFrameTimeMsec = timestampMsec;
    }
    const qint64 gap = std::llabs(m_lastVideoTimeMsec - timestampMsec);
    // Outside the normal range frames lie a key frame interval apart, so that much is added to the
    // tolerance: with an interval of 1000, a gap of 1000 is no discontinuity.
    m_discontinuity = withinNormalRange(m_speed) ? gap > kDiscontinuityMsec
                                                 : gap > m_keyFrameIntervalMsec + kDiscontinuityMsec;
    m_lastVideoTimeMsec = timestampMsec;
}

bool FileReaderBase::hopToNextKeyFrame(qint64 timestampMsec)
{
    if (withinNormalRange(m_speed))
        return false;
    // The 5 ms carries the seek past the current frame in the direction of play: from 8000 to 7995
    // at speed -4, to 8005 at speed 4.
    _seek(m_speed < 0.0f ? timestampMsec - 5 : timestampMsec + 5);
    return true;
}

void FileReaderBase::pushAudioFrame()
{
    // A size that is not positive or exceeds the buffer becomes 0, so the frame is queued empty
    // instead of reading past m_payload.
    const int size = m_payloadSize > 0 && m_payloadSize <= m_payload.size() ? m_payloadSize : 0;
    auto frame = std::make_shared<AudioSourceFrame>(reinterpret_cast<const uint8_t*>(m_payload.constData()),
                                                    static_cast<size_t>(size));
    frame->audioCodec = m_audioCodec;
    frame->channels = m_channels;
    frame->sampleRate = m_sampleRate;
    frame->bitsPerSample = m_bitsPerSample;
    frame->bitrate = m_bitrate;
    frame->timestampMsec = m_timestampMsec;
    frame->frameSequence = m_audioCounter++;
    frame->cseq = m_serial;
    m_queue->push(frame);
}

// On failure openResult has already been emitted; on success nothing is, so reporting that is left
// to the caller. The suffix must be lower case, because only the path's extension is lowered. A
// name without a dot, or ending in one, skips the extension check.
bool FileReaderBase::openContainerFile(QFile& file, const QString& path, const char* suffix, const char* tag,
                                       const char* reader)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot < path.size() - 1 && path.mid(dot + 1).toLower() != QLatin1String(suffix)) {
        CLOG_ERROR(tag, "{}::_open() File extension error. fileName={}", reader, path.toStdString());
        emit openResult(MediaControlBase::FormatError);
        return false;
    }
    file.setFileName(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        CLOG_ERROR(tag, "{}::_open() File open error. fileName={}", reader, path.toStdString());
        file.close();
        emit openResult(MediaControlBase::ResourceError);
        return false;
    }
    return true;
}

} // namespace Corvane::Media
