/*
 * Keeps the earliest and latest video time of one stream and turns each finished span into an
 * audit entry. Open resets the span, the handler from WrapFrameHandler feeds it through onFrame,
 * and Close, OnSeek or the destructor takes the two ends under the mutex and passes them to
 * writeAuditLog. A far jump takes two steps: Seek marks it and frames stop counting, then OnSeek
 * ends the old span and starts the next at the target. writeAuditLog locks the same non-recursive
 * mutex, so it has to be called with the lock released.
 */
#include "MediaSession.h"

#include "LogManager.h"

#include <Log.h>

namespace Corvane::Core {

namespace {
constexpr std::int64_t FarJumpMsec = 60000;
constexpr std::int32_t VideoMediaType = 1;
} // namespace

MediaSession::MediaSession(std::shared_ptr<LogManager> logManager, std::string sessionID, std::string userName,
                           std::string host)
    : m_logManager(std::move(logManager))
    , m_sessionID(std::move(sessionID))
    , m_userName(std::move(userName))
    , m_host(std::move(host))
{
}

MediaSession::~MediaSession()
{
    // Dropped without Close: the span watched so far is still audited.
    std::int64_t start = 0;
    std::int64_t end = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Close sets m_closed before it writes, so a closed session leaves here and its span is
        // not written twice.
        if (!m_opened || m_closed)
            return;
        m_closed = true;
        start = m_startUtcTimeMsec;
        end = m_endUtcTimeMsec;
    }
    CLOG_DEBUG(LogTag::Service, "MediaSession::~MediaSession[{}] : closed without Close", m_sessionID);
    writeAuditLog(start, end);
}

void MediaSession::Open(int streamType, std::uint32_t trackID, const std::string& deviceID,
                        const std::string& channelID, Media::MediaSourceFrameHandler frameHandler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streamType = streamType;
    m_trackID = trackID;
    m_deviceID = deviceID;
    m_channelID = channelID;
    m_frameHandler = std::move(frameHandler);
    m_startUtcTimeMsec = 0;
    m_endUtcTimeMsec = 0;
    m_opened = true;
    m_closed = false;
    m_seekPending = false;
    CLOG_DEBUG(LogTag::Service, "MediaSession::Open[{}] : m_streamType:{}", m_sessionID, m_streamType);
}

void MediaSession::Open(::Corvane::Device::DeviceMediaOpenRequest& request)
{
    // A negative id means no recording track: -1 becomes 0, while 3 stays 3.
    const int overlapped = request.mediaRequestInfo.overlappedId;
    // The request's own handler has to be stored before the wrapper replaces it; in the other
    // order the wrapper would forward to itself and the picture would be lost.
    Open(request.mediaRequestInfo.streamType, overlapped < 0 ? 0u : static_cast<std::uint32_t>(overlapped),
         request.deviceID, request.channelID, request.mediaRequestInfo.mediaStreamHandler);
    request.mediaRequestInfo.mediaStreamHandler = WrapFrameHandler();
}

Media::MediaSourceFrameHandler MediaSession::WrapFrameHandler()
{
    Media::MediaSourceFrameHandler forward;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        forward = m_frameHandler;
    }
    // The handler is copied into the lambda, so forwarding needs neither the session nor its lock.
    // A later Open with another handler doesn't change a wrapper already handed out.
    return [weak = weak_from_this(), forward](const std::shared_ptr<Media::MediaSourceFrameBase>& frame) {
        if (frame) {
            if (auto self = weak.lock())
                self->onFrame(*frame);
        }
        if (forward)
            forward(frame);
    };
}

void MediaSession::onFrame(const Media::MediaSourceFrameBase& frame)
{
    if (frame.getMediaType() != VideoMediaType || m_seekPending.load())
        return;
    const std::int64_t t = frame.timestampMsec;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag is read again because Seek may have set it between the unlocked check and the lock;
    // a frame from before the jump must not stretch the span.
    if (m_seekPending.load() || m_closed)
        return;
    // Frames may come in either time order: 5000, 5040, then 4960 gives the span 4960 to 5040.
    if (m_startUtcTimeMsec == 0) {
        m_startUtcTimeMsec = t;
        m_endUtcTimeMsec = t;
    } else if (t < m_startUtcTimeMsec) {
        m_startUtcTimeMsec = t;
    } else if (t > m_endUtcTimeMsec) {
        m_endUtcTimeMsec = t;
    }
}

void MediaSession::Seek(std::int64_t utcTimeMsec)
{
    CLOG_DEBUG(LogTag::Service, "MediaSession::Seek[{}] utcTimeMsec:{}", m_sessionID, utcTimeMsec);
    std::lock_guard<std::mutex> lock(m_mutex);
    // With a span of 100000 to 200000, targets from 40000 to 260000 stay in it, and 39999 or
    // 260001 is a far jump.
    if (utcTimeMsec < m_startUtcTimeMsec - FarJumpMsec || utcTimeMsec > m_endUtcTimeMsec + FarJumpMsec) {
        m_seekUtcTimeMsec = utcTimeMsec;
        m_seekPending.exchange(true);
    }
}

bool MediaSession::OnSeek()
{
    CLOG_DEBUG(LogTag::Service, "MediaSession::OnSeek[{}]", m_sessionID);
    std::int64_t start = 0;
    std::int64_t end = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_seekPending.exchange(false))
            return false;
        // The old ends are copied out before the target overwrites them, which is why
        // writeAuditLog takes the span as arguments.
        start = m_startUtcTimeMsec;
        end = m_endUtcTimeMsec;
        m_startUtcTimeMsec = m_seekUtcTimeMsec;
        m_endUtcTimeMsec = m_seekUtcTimeMsec;
    }
    writeAuditLog(start, end);
    return true;
}

void MediaSession::Close()
{
    CLOG_DEBUG(LogTag::Service, "MediaSession::Close[{}]", m_sessionID);
    std::int64_t start = 0;
    std::int64_t end = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_opened || m_closed)
            return;
        m_closed = true;
        start = m_startUtcTimeMsec;
        end = m_endUtcTimeMsec;
    }
    writeAuditLog(start, end);
}

void MediaSession::writeAuditLog(std::int64_t start, std::int64_t end)
{
    int streamType = 0;
    std::uint32_t trackID = 0;
    std::string deviceID;
    std::string channelID;
    {
        // The stream's identity is copied so that the log manager is called without the lock and
        // frames aren't held up meanwhile.
        std::lock_guard<std::mutex> lock(m_mutex);
        streamType = m_streamType;
        trackID = m_trackID;
        deviceID = m_deviceID;
        channelID = m_channelID;
    }
    CLOG_DEBUG(LogTag::Service,
               "MediaSession::writeAuditLog[{}] m_streamType:{}, m_startUtcTimeMsec:{}, m_endUtcTimeMsec:{}",
               m_sessionID, streamType, start, end);
    // A span without a single video frame says nothing about what was seen.
    if (start == 0 || !m_logManager)
        return;
    m_logManager->AddMediaAuditLog(m_sessionID, m_userName, m_host, streamType, start, end, trackID, deviceID,
                                   channelID);
}

} // namespace Corvane::Core
