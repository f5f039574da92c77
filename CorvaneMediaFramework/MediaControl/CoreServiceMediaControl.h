#pragma once

#include "MediaControlBase.h"

#include "LocalRecordingWriter.h"
#include "MediaSource/CoreServiceFrameSource.h"

#include <CoreLink/IMediaCoreLink.h>
#include <Media/MediaSourceFrameBase.h>
#include <Records/ChannelStatus.h>

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Corvane::Device {
struct DeviceMediaOpenRequest;
}

namespace Corvane::Media {

class MediaSourceFrameQueue;
class SafeMediaSourceFrameHandler;

// The media control of every device stream (live, playback, backup, POS):
// turns the player's requests into the core's device media requests, takes
// the stream's frames on network threads into its frame source's queue
// (dropping those of a superseded playback command), reopens the session
// after a drop, a channel outage, video loss, a profile change or sleep,
// switches between the high and low stream of a dual-stream channel, and
// records a live stream into a local file.
//
// It reaches the core only through its link; without one it opens nothing.
// Threads: GUI thread, except onMediaSourceFrame (network thread).
class CoreServiceMediaControl : public MediaControlBase
{
    Q_OBJECT

public:
    // The link is shared with the frame source; `sourceServices` lets a test
    // give the source its clock (the link in it is replaced by `link`).
    CoreServiceMediaControl(QObject* parent, bool isSequence, std::shared_ptr<IMediaCoreLink> link,
                            CoreServiceFrameSource::Services sourceServices = {});
    ~CoreServiceMediaControl() override;

    FrameSourceBase* source() const override;
    CoreServiceFrameSource* frameSource() const { return m_frameSource; }

    void open() override;
    void close() override;
    void setSpeed(float playbackSpeed, qlonglong lastPlaybackTimeMsec) override;
    void seek(qlonglong playbackTimeMsec) override;
    void play(qlonglong lastPlaybackTimeMsec) override;
    void pause() override;
    void step(bool isForward, qlonglong lastPlaybackTimeMsec) override;
    bool checkDualStream() override;
    bool changeStreamType(CorvaneMediaParam::StreamType streamType) override;
    bool switchingOpen(const CorvaneMediaParam* param) override;
    using MediaControlBase::setLocalRecording;
    bool setLocalRecording(bool recordingStart, QString filePath, QString fileName, int duration) override;
    void updatePlaybackStatus(bool isPlay, float speed) override;
    void sleep(bool isOn) override;

    // The device stream type of the session that is open or opening (0 before).
    int requestStreamType() const { return m_requestStreamType; }
    bool isClosed() const { return m_isClosed; }
    bool isLocalRecording() const { return m_isLocalRecording; }
    bool isReopenPending() const { return m_reopenTimer && m_reopenTimer->isActive(); }
    int reopenIntervalMsec() const { return m_reopenTimer ? m_reopenTimer->interval() : -1; }
    // The length limit of the running local recording (-1: none).
    int localRecordingLimitMsec() const { return m_localRecordingTimer ? m_localRecordingTimer->interval() : -1; }

    // Reopen periods: after a drop (the MediaReconnectPeriod setting), after
    // a good channel status (1 s) and after video loss (30 s). Tests shorten them.
    void setReopenPeriods(int disconnectedMsec, int quickMsec, int videoLossMsec);
    // Who makes the writers of local recordings (an MKV writer by default).
    void setLocalRecordingWriterFactory(LocalRecordingWriterFactory factory);

    // The frame method behind the handler given with each open (network
    // thread): `mediaId` is that open's. Frames of any session but the one
    // now open are dropped.
    void onMediaSourceFrame(const std::string& mediaId, const std::shared_ptr<MediaSourceFrameBase>& frame);

private:
    bool isHigh() const;
    bool isLiveParam() const;
    bool checkPlaybackPermission() const;
    // The answer to `request`; ignored unless it is the open of the session
    // now open.
    void onOpenReply(const Device::DeviceMediaOpenRequest& request, const std::shared_ptr<ResponseBase>& response);
    void onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event);
    void onChannelStatusChanged();
    void onChannelConfigChanged();
    void onVideoLossTriggered();
    void startReopenTimer(bool disconnected, bool quick);
    void onDisconnectedReopenTimerExpired();
    void onVideoLossReopenTimerExpired();
    void reopen(bool resetPlayback);
    void invalidateCseq();
    void sendControl(int controlType, float speed);
    void stopLocalRecording();
    void failOpen(int playStatus, Error error);
    bool channelGood() const;
    // Recorded stream continues where the last frame was.
    void resumeRecordedAt(bool resetPlayback);
    // A new handler for the open of session `mediaId`; the previous one is
    // released, so whatever still holds it delivers nothing more.
    MediaSourceFrameHandler bindFrameHandler(const std::string& mediaId);

    std::shared_ptr<IMediaCoreLink> m_link;
    std::shared_ptr<MediaSourceFrameQueue> m_frameQueue;
    CoreServiceFrameSource* m_frameSource = nullptr;
    std::shared_ptr<SafeMediaSourceFrameHandler> m_safeHandler;
    // What the handler calls: the control while it lives. The destructor
    // clears it under the lock, so a frame being delivered on a network
    // thread finishes before the control goes and no later one reaches it.
    struct FrameGate
    {
        std::mutex mutex;
        CoreServiceMediaControl* owner = nullptr;
    };
    std::shared_ptr<FrameGate> m_frameGate;

    int m_isPlay = 1;
    float m_speed = 1.0f;
    qint64 m_lastPlaybackTimeMsec = 0;
    std::atomic<std::int64_t> m_lastFrameTimeMsec{0};
    int m_requestStreamType = 0;
    Core::ChannelStatus m_channelStatus;
    std::atomic<bool> m_isClosed{true};
    std::atomic<bool> m_isSleep{false};
    // The device ended the session (a drop, a failed open) rather than the
    // player: it is opened again once the channel is back. Cleared by close.
    bool m_dropped = false;

    // Shared with the frame method: the session whose frames are accepted
    // (empty while closed), the cseq pair and the parameter stream type
    // (changed on the GUI thread only together with a queue clear). After a
    // close and open the old session's agent may still deliver frames for a
    // while; they carry the old id and never enter the new session.
    std::mutex m_frameMutex;
    std::string m_frameMediaId;
    std::uint8_t m_lastCseq = 0;
    std::uint8_t m_compCseq = 0;
    bool m_frameIsRecorded = false;

    // The running local recording; the frame method writes under the lock,
    // so a writer is never deleted while a frame is being handed to it.
    std::mutex m_writerMutex;
    std::unique_ptr<LocalRecordingWriter> m_localRecordingWriter;
    std::atomic<bool> m_isLocalRecording{false};
    QTimer* m_localRecordingTimer = nullptr;
    LocalRecordingWriterFactory m_writerFactory;

    QTimer* m_reopenTimer = nullptr;
    std::string m_deviceID;
    std::string m_channelID;
    std::string m_mediaID;
    std::string m_highProfileId;
    std::string m_lowProfileId;
    int m_reconnectPeriodMsec = 10000;
    int m_quickReopenMsec = 1000;
    int m_videoLossReopenMsec = 30000;
    std::atomic<std::int64_t> m_openSuccessTimeMsec{0};
    std::atomic<bool> m_responseTimeReported{false};
    QMetaObject::Connection m_eventConnection;
};

} // namespace Corvane::Media
