#pragma once

// MediaSession audits one watched or exported stream: it sits in the
// stream's frame path, stretches the watched span with the time of every
// video frame, splits the span at a far jump, and hands each finished span
// to the log manager as a "Watching Live", "Watching Playback" or
// "Exporting Video" entry.
//
// A session that goes away without Close (its media id was reused, or the
// user session dropped it) still writes its span, and the wrapped frame
// handler keeps passing frames on after the session is gone, so neither the
// audit nor the picture depends on the session outliving the stream. A
// stream that showed no video frame writes no entry.

#include <Media/MediaSourceFrameBase.h>
#include <Requests/DeviceMediaRequests.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Corvane::Core {

class LogManager;

class MediaSession : public std::enable_shared_from_this<MediaSession>
{
public:
    MediaSession(std::shared_ptr<LogManager> logManager, std::string sessionID, std::string userName,
                 std::string host);
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    void Open(int streamType, std::uint32_t trackID, const std::string& deviceID, const std::string& channelID,
              Media::MediaSourceFrameHandler frameHandler);
    // Opens for a media-open request and puts the wrapped handler in place
    // of the request's own. The recording track is the request's overlapped
    // id (0 when it names none).
    void Open(::Corvane::Device::DeviceMediaOpenRequest& request);
    // The handler to install as the stream's frame handler; call after Open.
    // It holds the session weakly and always forwards to the handler given
    // to Open.
    Media::MediaSourceFrameHandler WrapFrameHandler();

    // Announces a jump of the stream to `utcTimeMsec`.
    void Seek(std::int64_t utcTimeMsec);
    // Confirms the last far jump; true when it closed a span.
    bool OnSeek();
    void Close();

private:
    void onFrame(const Media::MediaSourceFrameBase& frame);
    void writeAuditLog(std::int64_t start, std::int64_t end);

    std::shared_ptr<LogManager> m_logManager;
    const std::string m_sessionID;
    const std::string m_userName;
    const std::string m_host;

    // Guards the span and the stream's identity: frames arrive on network
    // threads while Open, Seek, OnSeek and Close come from control paths.
    mutable std::mutex m_mutex;
    int m_streamType = 0;
    std::int64_t m_startUtcTimeMsec = 0; // 0: no video frame yet
    std::int64_t m_endUtcTimeMsec = 0;
    std::uint32_t m_trackID = 0;
    std::int64_t m_seekUtcTimeMsec = 0;
    std::string m_deviceID;
    std::string m_channelID;
    bool m_opened = false;
    bool m_closed = false;
    std::atomic<bool> m_seekPending{false};
    Media::MediaSourceFrameHandler m_frameHandler;
};

} // namespace Corvane::Core
