/*
 * Runs one media session of a device channel, live or recorded, over a core service link: it sends
 * the open, control and close requests and puts the frames that come back into a queue shared with
 * the frame source. Each open() makes a new media id, and replies, frames and disconnect events
 * are checked against it, so leftovers of an earlier session are dropped. Frames come in through a
 * gate on the delivering thread, while requests, events and timers belong to the GUI thread;
 * m_frameMutex guards the queue's session state and m_writerMutex the recording writer. Lost
 * sessions are reopened by a single-shot timer, a recorded one at the last frame time it had.
 * open() works on a closed session only, so each switch runs close(), then adjusts the parameters,
 * then calls open().
 */
#include "CoreServiceMediaControl.h"

#include "MediaControl/LocalRecordingPath.h"
#include "Export/FileWriteManager.h"
#include "MediaControl/FileWriterRecording.h"
#include "MediaControl/StreamTypeConversion.h"
#include "MediaSource/CoreServiceFrameSource.h"

#include <ErrorCodeText.h>
#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceStatusEvent.h>
#include <Events/MediaDisconnectedEvent.h>
#include <Log.h>
#include <Media/MediaSourceFrameQueue.h>
#include <Media/SafeMediaSourceFrameHandler.h>
#include <Media/VideoSourceFrame.h>
#include <Requests/DeviceMediaRequests.h>
#include <Settings/QLocalSettings.h>
#include <ThreadPool.h>

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <utility>

namespace Corvane::Media {

namespace {

constexpr const char* kCoreServiceMediaControlTag = "[CsMediaControl] ";
// The limit is tested before a push: with 101 video frames waiting, the next frame empties the
// whole queue, audio included, and is then queued alone unless the sequence check drops it.
constexpr std::size_t kMaxQueuedVideoFrames = 100;

using Device::MediaStreamType;

bool IsLiveRequest(int type)
{
    return type == static_cast<int>(MediaStreamType::LiveHigh) || type == static_cast<int>(MediaStreamType::LiveLow);
}

// Backup streams are neither live nor playback by these two tests: they take the recorded path in
// open() but not its playback permission check.
bool IsPlaybackRequest(int type)
{
    return type == static_cast<int>(MediaStreamType::PlaybackHigh)
           || type == static_cast<int>(MediaStreamType::PlaybackLow);
}

// The one test of a usable channel: it decides whether a live stream may open, whether a status
// change closes or reopens it, and whether an expired reopen timer still acts.
bool IsGoodStatus(int status) { return status == 2 || status == 4; }

qint64 NowMsec() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

// The frame source shares the queue but has no QObject parent, so the destructor deletes it by
// hand. The gate gets its owner near the end; until then a frame handler would find no owner and
// drop its frame.
CoreServiceMediaControl::CoreServiceMediaControl(QObject* parent, bool isSequence, std::shared_ptr<IMediaCoreLink> link,
                                                 CoreServiceFrameSource::Services sourceServices)
    : MediaControlBase(parent)
    , m_link(std::move(link))
    , m_frameQueue(std::make_shared<MediaSourceFrameQueue>())
    , m_frameGate(std::make_shared<FrameGate>())
{
    sourceServices.link = m_link.get();
    m_frameSource = new CoreServiceFrameSource(m_frameQueue, isSequence, std::move(sourceServices), nullptr);
    if (m_link) {
        m_eventConnection = m_link->SubscribeEvents(
            this, [this](const std::shared_ptr<EventBase>& event) { onCoreServiceEventTriggered(event); });
        // The setting is in seconds and the timers count milliseconds: 10 gives 10000. Without a
        // link or settings the member keeps its initial value.
        if (const QPointer<QLocalSettings> settings = m_link->Settings())
            m_reconnectPeriodMsec = settings->mediaReconnectPeriod() * 1000;
    }
    connect(m_frameSource, &CoreServiceFrameSource::videoLossTriggered, this,
            &CoreServiceMediaControl::onVideoLossTriggered, Qt::QueuedConnection);
    // Recordings are written by the export writers: Matroska or the signed
    // container, chosen by the file's extension.
    m_writerFactory = [](const QString& kind, const QString& folder, const QString& fileName,
                         const std::string& channelName) -> std::unique_ptr<LocalRecordingWriter> {
        if (LocalRecordingPath::Resolve(folder, fileName).isEmpty())
            return nullptr;
        return FileWriterRecording::Create(kind, folder, fileName, channelName);
    };
    m_frameGate->owner = this;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "CoreServiceMediaControl()");
}

// The order matters. close() still needs the link and the frame source. Taking the gate's lock
// then waits for a frame that is just being delivered, and clearing the owner turns away later
// ones, so the queue and the source can go without a frame thread still using them.
CoreServiceMediaControl::~CoreServiceMediaControl()
{
    CLOG_DEBUG(kCoreServiceMediaControlTag, "~CoreServiceMediaControl()");
    close();
    {
        std::lock_guard<std::mutex> lock(m_frameGate->mutex);
        m_frameGate->owner = nullptr;
    }
    QObject::disconnect(m_eventConnection);
    delete m_reopenTimer;
    m_reopenTimer = nullptr;
    delete m_localRecordingTimer;
    m_localRecordingTimer = nullptr;
    delete m_frameSource;
    m_frameSource = nullptr;
    m_safeHandler.reset();
    m_frameQueue.reset();
}

FrameSourceBase* CoreServiceMediaControl::source() const { return m_frameSource; }

// Periods are in milliseconds and replace the one read from the settings. A timer already running
// keeps its interval; the next startReopenTimer() uses the new values.
void CoreServiceMediaControl::setReopenPeriods(int disconnectedMsec, int quickMsec, int videoLossMsec)
{
    m_reconnectPeriodMsec = disconnectedMsec;
    m_quickReopenMsec = quickMsec;
    m_videoLossReopenMsec = videoLossMsec;
}

void CoreServiceMediaControl::setLocalRecordingWriterFactory(LocalRecordingWriterFactory factory)
{
    m_writerFactory = std::move(factory);
}

// Decides between the high and the low stream by output area: 640x360 is exactly 230400 pixels and
// still low, 1280x720 is 921600 and high. The width is widened to 64 bits first so that the
// product cannot overflow an int.
bool CoreServiceMediaControl::isHigh() const
{
    const qint64 pixels = static_cast<qint64>(m_outputSize.width()) * m_outputSize.height();
    const bool high = pixels > 230400;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "isHigh(), res={}x{}, isHigh={}", m_outputSize.width(), m_outputSize.height(), high);
    return high;
}

bool CoreServiceMediaControl::isLiveParam() const { return CorvaneMediaParam::IsLiveStreamType(m_mediaParam.streamType); }

bool CoreServiceMediaControl::channelGood() const { return IsGoodStatus(m_channelStatus.status); }

// Only the three playback types are restricted; live and backup types pass at once. Playback needs
// both the channel's support and the user's right, and without a link the right counts as missing.
bool CoreServiceMediaControl::checkPlaybackPermission() const
{
    const int type = m_mediaParam.streamType;
    if (type != CorvaneMediaParam::PlaybackAuto && type != CorvaneMediaParam::PlaybackLow
        && type != CorvaneMediaParam::PlaybackHigh)
        return true;
    if (!m_frameSource)
        return true;
    const bool userMay = m_link && m_link->GetUserPermission().playback;
    return m_frameSource->supportPlayback() && userMay;
}

// The handler holds the gate by shared pointer and the media id by value, so it may outlive this
// object. The gate's lock is held during the whole delivery, and onMediaSourceFrame() takes
// m_frameMutex inside it: code that holds m_frameMutex must not take the gate's lock.
MediaSourceFrameHandler CoreServiceMediaControl::bindFrameHandler(const std::string& mediaId)
{
    m_safeHandler = SafeMediaSourceFrameHandler::Create();
    m_safeHandler->setMediaSourceFrameHandler(
        [gate = m_frameGate, mediaId](const std::shared_ptr<MediaSourceFrameBase>& frame) {
            std::lock_guard<std::mutex> lock(gate->mutex);
            if (gate->owner)
                gate->owner->onMediaSourceFrame(mediaId, frame);
        });
    return m_safeHandler->getMediaSourceFrameHandler();
}

// Used before m_isClosed is cleared: the session stays closed and no close request is sent. No
// timer is started either; a live stream gets its next try from onChannelStatusChanged() when the
// channel becomes good.
void CoreServiceMediaControl::failOpen(int playStatus, Error error)
{
    m_frameSource->setStatus(playStatus);
    emit openResult(error);
}

// Fills in the request and the frame source first, then checks channel, status and permission, and
// only then marks the session open and sends. A failed check therefore leaves the parameters and
// positions set, which a later reopen builds on.
void CoreServiceMediaControl::open()
{
    if (!m_isClosed) {
        CLOG_WARN(kCoreServiceMediaControlTag, "open(), should not be opened before close() call, do nothing, deviceID={}, channelID={}",
                  m_deviceID, m_channelID);
        return;
    }
    auto request = std::make_shared<Device::DeviceMediaOpenRequest>();
    // A fresh id for every open, even for the same channel, is what lets replies, frames and
    // disconnect events of the previous session be told apart.
    renewMediaId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        // Equal values mean that no sequence change is awaited, so the first recorded frame is
        // taken whatever its number is.
        m_lastCseq = 0;
        m_compCseq = 0;
        // Copied here under the lock so that the frame thread need not read m_mediaParam, which
        // the GUI thread changes.
        m_frameIsRecorded = !isLiveParam();
        m_frameMediaId = m_mediaId.toStdString();
        m_frameQueue->clear();
    }

    // These copies name the session that was opened. close(), sendControl() and the event checks
    // use them, so a change of m_mediaParam does not redirect them before the next open().
    m_deviceID = m_mediaParam.deviceId.toStdString();
    m_channelID = m_mediaParam.channelId.toStdString();
    m_mediaID = m_mediaId.toStdString();
    request->deviceID = m_deviceID;
    request->channelID = m_channelID;
    request->mediaID = m_mediaID;
    const int requestType = static_cast<int>(ToMediaStreamType(m_mediaParam.streamType, isHigh()));
    request->mediaRequestInfo.streamType = requestType;
    if (!m_mediaParam.profileId.isEmpty())
        request->mediaRequestInfo.profileId = m_mediaParam.profileId.toStdString();

    m_frameSource->setPlayerStreamType(m_mediaParam.streamType);
    m_frameSource->setSpeedValue(static_cast<float>(m_mediaParam.speed));
    m_frameSource->setPlaybackState(PlayingState);
    m_frameSource->setDeviceId(m_deviceID);
    m_frameSource->setChannelId(m_channelID);
    m_frameSource->setMacAddress(m_macAddress);

    if (!IsLiveRequest(requestType)) {
        m_isPlay = 1;
        m_speed = static_cast<float>(m_mediaParam.speed);
        // Both positions start at the requested time. If the session fails before any frame
        // arrives, resumeRecordedAt() thus returns to this time and not to that of an earlier
        // session.
        m_lastPlaybackTimeMsec = m_mediaParam.startTime;
        m_lastFrameTimeMsec = m_mediaParam.startTime;
        request->mediaRequestInfo.sessionId = m_mediaParam.sessionId.toStdString();
        request->mediaRequestInfo.overlappedId = m_mediaParam.trackId;
        request->mediaRequestInfo.startTime = m_mediaParam.startTime;
        request->mediaRequestInfo.speed = m_speed;
        // Only a backup has an end to send; playback runs on from its start time.
        if (requestType == static_cast<int>(MediaStreamType::BackupHigh)
            || requestType == static_cast<int>(MediaStreamType::BackupLow))
            request->mediaRequestInfo.endTime = m_mediaParam.endTime;
        if (m_mediaParam.pausedOpen) {
            m_frameSource->pause();
            m_frameSource->setPlaybackState(PausedState);
            m_isPlay = 0;
            request->mediaRequestInfo.pausedOpen = true;
        }
    }
    request->mediaRequestInfo.mediaStreamHandler = bindFrameHandler(m_mediaID);
    CLOG_INFO(kCoreServiceMediaControlTag, "open(), streamType={}, deviceUUID={}, channelID={}, mediaID={}, startTime={}", requestType,
              m_deviceID, m_channelID, m_mediaID, request->mediaRequestInfo.startTime);

    Core::DeviceChannel channel;
    if (!m_link || !m_link->FindChannel(m_deviceID, m_channelID, channel)) {
        CLOG_ERROR(kCoreServiceMediaControlTag, "open(), cannot find deviceID={}, channelID={}", m_deviceID, m_channelID);
        failOpen(FrameSourceBase::Failed_ChannelDisconnected, ChannelClosedError);
        return;
    }
    Core::ChannelStatus status;
    if (!m_link->FindChannelStatus(m_deviceID, m_channelID, status)) {
        CLOG_ERROR(kCoreServiceMediaControlTag, "open(), cannot find status of deviceID={}, channelID={}", m_deviceID, m_channelID);
        failOpen(FrameSourceBase::Failed_ChannelDisconnected, ChannelClosedError);
        return;
    }
    // Kept before the checks below, since channelGood() reads this member and the reopen timers
    // test it later.
    m_channelStatus = status;
    const UserPermission permission = m_link->GetUserPermission();
    m_frameSource->updateChannel(channel);
    m_frameSource->setUserPermission(permission);
    if (isLiveParam()) {
        // The profiles this session starts with; onChannelConfigChanged() compares them with the
        // saved channel to see whether the stream has to be reopened.
        m_highProfileId = channel.highProfileID;
        m_lowProfileId = channel.lowProfileID;
    }
    if (IsLiveRequest(requestType) && !channelGood()) {
        CLOG_INFO(kCoreServiceMediaControlTag, "Live video channel status is abnormal, deviceID={}, channelID={}, status={}", m_deviceID,
                  m_channelID, m_channelStatus.status);
        failOpen(FrameSourceBase::Failed_ChannelDisconnected, ChannelClosedError);
        return;
    }
    if (IsPlaybackRequest(requestType) && !(m_frameSource->supportPlayback() && permission.playback)) {
        CLOG_INFO(kCoreServiceMediaControlTag, "no permission playback channel, deviceID={}, channelID={}, support={}, userPermission={}",
                  m_deviceID, m_channelID, m_frameSource->supportPlayback(), permission.playback);
        failOpen(FrameSourceBase::Failed_NoPermission, PermissionError);
        return;
    }

    // Must come before the send: frames and replies that find the session closed are thrown away.
    m_isClosed = false;
    m_requestStreamType = requestType;
    m_frameSource->setStreamType(m_requestStreamType);
    m_frameSource->setVideoProfile(QString::fromLatin1(MediaStreamTypeLabel(m_requestStreamType)));
    m_frameSource->open();
    // The lambda keeps the request alive and hands it back with the reply, so that its media id
    // can be compared with that of the session open by then.
    m_link->Send<Device::DeviceMediaOpenRequest>(
        &Core::ICoreService::DeviceMediaOpen, this, request,
        [this, request](const std::shared_ptr<ResponseBase>& response) { onOpenReply(*request, response); });
}

// Success only starts the response time and reports NoError. An error sets the status, closes the
// session and reports it, and a few codes also start a timed reopen.
void CoreServiceMediaControl::onOpenReply(const Device::DeviceMediaOpenRequest& request,
                                          const std::shared_ptr<ResponseBase>& response)
{
    // A missing response object is treated as an error code of its own, so it takes the failure
    // path like any other.
    const int code = response ? static_cast<int>(response->errorCode) : static_cast<int>(ErrorCode::NoResponse);
    CLOG_DEBUG(kCoreServiceMediaControlTag, "MediaOpen, isSuccess={}, errorCode={}/{}, deviceId={}, channelId={}, mediaId={}", code == 0,
               code, ErrorCodeToString(code), request.deviceID, request.channelID, request.mediaID);
    // A session closed and opened again (a dual-stream switch, a reopen)
    // has a new media id; the answer to the old one, often the error of its
    // cancelled open, says nothing about the session now open.
    if (m_isClosed || request.mediaID != m_mediaID) {
        CLOG_INFO(kCoreServiceMediaControlTag,
                  "MediaOpen() but already closed session, ignore it! isSuccess={}, deviceId={}, channelId={}, "
                  "mediaId={}",
                  code == 0, request.deviceID, request.channelID, request.mediaID);
        return;
    }
    if (code == 0) {
        // Start of the response time; onMediaSourceFrame() measures from here to a queued frame.
        m_openSuccessTimeMsec = NowMsec();
        emit openResult(NoError);
        return;
    }
    // Codes without a case keep this pair. Code 28 changes only the status and still reports
    // ResourceError.
    int status = FrameSourceBase::Failed_InvalidMedia;
    Error error = ResourceError;
    switch (code) {
    case 11:
        status = FrameSourceBase::Failed_SessionFull;
        error = SessionFullError;
        break;
    case 12:
        status = FrameSourceBase::Failed_NoPermission;
        error = PermissionError;
        break;
    case 28:
        status = FrameSourceBase::Failed_FirmwareUpdating;
        break;
    default:
        break;
    }
    m_frameSource->setStatus(status);
    close();
    emit openResult(error);
    // The device did not answer, or updates its firmware: a live stream and a
    // recorded one alike are opened again once it can answer (a recorded one
    // at the position it had).
    if (code == 3 || code == 5 || code == 28) {
        // close() above clears this flag and stops the timer, so both have to be set after it. If
        // the reopen fails with such a code again, this path runs again, which repeats the attempt
        // at each reconnect period while the channel stays good.
        m_dropped = true;
        startReopenTimer(true, false);
    }
}

// May be called on a closed session: nothing is sent then, but a waiting reopen and a local
// recording are still ended. Callers that want a reopen must set m_dropped and start the timer
// afterwards.
void CoreServiceMediaControl::close()
{
    m_dropped = false;
    if (!m_isClosed) {
        // Set first, so that the frame thread turns new frames away while the source closes. A
        // frame already past that test is stopped by the media id, which is cleared under the lock
        // together with the queue.
        m_isClosed = true;
        m_frameSource->close();
        {
            std::lock_guard<std::mutex> lock(m_frameMutex);
            m_frameMediaId.clear();
            m_frameQueue->clear();
        }
        CLOG_INFO(kCoreServiceMediaControlTag, "close(), deviceUUID={}, channelID={}, mediaID={}", m_deviceID, m_channelID, m_mediaID);
        if (m_link) {
            auto request = std::make_shared<Device::DeviceMediaCloseRequest>();
            request->deviceID = m_deviceID;
            request->channelID = m_channelID;
            request->mediaID = m_mediaID;
            m_link->Send<Device::DeviceMediaCloseRequest>(&Core::ICoreService::DeviceMediaClose, this, request);
        }
    }
    if (m_reopenTimer)
        m_reopenTimer->stop();
    stopLocalRecording();
}

// Makes the frame thread drop recorded video that still carries the old sequence number. With last
// 5, comp becomes 6: frames numbered 5 are dropped, and the first with another number is taken and
// sets both to it. The cast wraps 255 to 0. It must run before the control request is sent;
// afterwards, frames of the new sequence could already have set last and would be dropped as old.
void CoreServiceMediaControl::invalidateCseq()
{
    CLOG_DEBUG(kCoreServiceMediaControlTag, "invalidateCseq()");
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_compCseq = static_cast<std::uint8_t>(m_lastCseq + 1);
    m_frameQueue->clear();
}

// The time sent is m_lastPlaybackTimeMsec, so callers with a new position store it before they
// call this.
void CoreServiceMediaControl::sendControl(int controlType, float speed)
{
    auto request = std::make_shared<Device::DeviceMediaControlRequest>();
    request->deviceID = m_deviceID;
    request->channelID = m_channelID;
    request->mediaID = m_mediaID;
    request->controlType = controlType;
    request->speed = speed;
    request->time = m_lastPlaybackTimeMsec;
    if (m_link)
        m_link->Send<Device::DeviceMediaControlRequest>(&Core::ICoreService::DeviceMediaControl, this, request);
}

void CoreServiceMediaControl::pause()
{
    CLOG_DEBUG(kCoreServiceMediaControlTag, "pause(), deviceUUID={}, channelID={}", m_deviceID, m_channelID);
    // m_speed is left as it is, so play() goes on at the speed used before the pause.
    m_isPlay = 0;
    invalidateCseq();
    m_frameSource->pause();
    m_frameSource->setPlaybackState(PausedState);
    sendControl(static_cast<int>(Device::MediaControlType::Pause), m_speed);
}

void CoreServiceMediaControl::play(qlonglong lastPlaybackTimeMsec)
{
    if (!checkPlaybackPermission())
        return;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "play(), deviceUUID={}, channelID={}", m_deviceID, m_channelID);
    m_isPlay = 1;
    m_lastPlaybackTimeMsec = lastPlaybackTimeMsec;
    invalidateCseq();
    m_frameSource->play(m_speed);
    m_frameSource->setPlaybackState(PlayingState);
    sendControl(static_cast<int>(Device::MediaControlType::Play), m_speed);
}

void CoreServiceMediaControl::seek(qlonglong playbackTimeMsec)
{
    if (!checkPlaybackPermission())
        return;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "seek(), deviceUUID={}, channelID={}", m_deviceID, m_channelID);
    m_lastPlaybackTimeMsec = playbackTimeMsec;
    // m_dropped tells a session lost to the device from one closed on purpose. The reopen reads
    // m_lastFrameTimeMsec through resumeRecordedAt(), so that is where the new position has to go.
    if (m_isClosed && m_dropped && !isLiveParam()) {
        // No session to tell while the device is away: the reopen starts
        // at the time asked for.
        m_lastFrameTimeMsec = playbackTimeMsec;
        return;
    }
    // While playing, the 1 held in m_isPlay is sent as the control type as it stands, together
    // with the current speed.
    int controlType = m_isPlay;
    float speed = m_speed;
    // A seek while paused shows the picture at the new time without moving
    // on: Play at speed 0.
    if (!m_isPlay) {
        // Only the request is changed: m_isPlay and m_speed stay, so the session still counts as
        // paused and a later play() uses the old speed.
        controlType = static_cast<int>(Device::MediaControlType::Play);
        speed = 0.0f;
    }
    invalidateCseq();
    m_frameSource->seek();
    sendControl(controlType, speed);
}

void CoreServiceMediaControl::setSpeed(float playbackSpeed, qlonglong lastPlaybackTimeMsec)
{
    if (!checkPlaybackPermission())
        return;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "setSpeed(), deviceUUID={}, channelID={}", m_deviceID, m_channelID);
    m_isPlay = 1;
    m_lastPlaybackTimeMsec = lastPlaybackTimeMsec;
    m_speed = playbackSpeed;
    invalidateCseq();
    m_frameSource->setSpeed(playbackSpeed);
    // A new speed plays (a paused stream too): one Play says both.
    m_frameSource->setPlaybackState(PlayingState);
    sendControl(static_cast<int>(Device::MediaControlType::Play), m_speed);
}

void CoreServiceMediaControl::step(bool isForward, qlonglong lastPlaybackTimeMsec)
{
    if (!checkPlaybackPermission())
        return;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "step(), deviceUUID={}, channelID={}, isForward={}", m_deviceID, m_channelID, isForward);
    m_lastPlaybackTimeMsec = lastPlaybackTimeMsec;
    invalidateCseq();
    m_frameSource->step(isForward);
    sendControl(static_cast<int>(isForward ? Device::MediaControlType::StepForward
                                           : Device::MediaControlType::StepBackward),
                m_speed);
}

// Takes over a play state without sending anything to the device. Setting comp equal to last ends
// any wait for a new sequence, so the next recorded frame is accepted whatever its number; the
// frames queued so far are dropped.
void CoreServiceMediaControl::updatePlaybackStatus(bool isPlay, float speed)
{
    m_isPlay = isPlay ? 1 : 0;
    m_speed = speed;
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_compCseq = m_lastCseq;
    m_frameQueue->clear();
}

// Runs on the delivering thread with the gate's lock held. A frame has to pass the state, type,
// media id and sequence checks before it is queued, and only a queued frame goes on to the
// recording.
void CoreServiceMediaControl::onMediaSourceFrame(const std::string& mediaId,
                                                 const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (!frame || m_isClosed || m_isSleep)
        return;
    const int type = frame->getMediaType();
    if (type != 1 && type != 2 && type != 3)
        return;
    {
        // The id is checked and the frame queued under one lock, so a close
        // and open between the two cannot let an old frame into the new
        // session.
        std::lock_guard<std::mutex> lock(m_frameMutex);
        if (mediaId != m_frameMediaId)
            return; // a superseded session's agent, still delivering
        if (m_frameQueue->videoCount() > kMaxQueuedVideoFrames) {
            if (auto* logger = statLogger(); logger && logger->should_log(spdlog::level::warn))
                logger->warn("VIDEO Queue overflow, clear queue, deviceID={}, channelID={}, totalQueueCnt={}, "
                             "videoQueueCnt={}",
                             m_deviceID, m_channelID, m_frameQueue->size(), m_frameQueue->videoCount());
            m_frameQueue->clear();
        }
        if (type == 1) {
            const auto* video = static_cast<const VideoSourceFrame*>(frame.get());
            if (m_frameIsRecorded) {
                // The two numbers differ only between a control request and the first frame of its
                // new sequence. Until then frames with the old number are dropped; afterwards they
                // are equal again and frames pass unchecked.
                if (m_lastCseq != m_compCseq) {
                    if (video->cseq == m_lastCseq) {
                        CLOG_DEBUG(kCoreServiceMediaControlTag,
                                   "checkFrameCseq() Invalid frame, drop it, cSeq={}, lastSeq={}, compSeq={}, "
                                   "ptsMsec={}, device={}/{}",
                                   video->cseq, m_lastCseq, m_compCseq, video->timestampMsec, m_deviceID, m_channelID);
                        return;
                    }
                    CLOG_DEBUG(kCoreServiceMediaControlTag,
                               "checkFrameCseq() receive new sequence frame, cSeq={}, lastSeq={}, compSeq={}, "
                               "deviceID={}, channelID={}",
                               video->cseq, m_lastCseq, m_compCseq, m_deviceID, m_channelID);
                }
                m_lastCseq = video->cseq;
                m_compCseq = video->cseq;
            }
            // The position a recorded stream resumes from. It is the time of the last video frame
            // queued, which may be ahead of the picture on screen.
            m_lastFrameTimeMsec = video->timestampMsec;
        }
        m_frameQueue->push(frame);
    }
    // The time is tested first, so a frame that arrives before the open reply does not use up the
    // report. The exchange lets only one frame through even if several threads deliver.
    if (m_openSuccessTimeMsec > 0 && !m_responseTimeReported.exchange(true)) {
        const int elapsed = static_cast<int>(NowMsec() - m_openSuccessTimeMsec);
        // The link is used on the GUI thread only.
        QMetaObject::invokeMethod(
            this,
            [this, elapsed] {
                if (m_link)
                    m_link->AddMediaResponseTime(elapsed);
            },
            Qt::QueuedConnection);
    }
    // Written outside m_frameMutex, so a slow file does not hold up the queue. The pointer is
    // tested again under its own lock because stopLocalRecording() may have taken the writer since
    // the flag was read.
    if (m_isLocalRecording) {
        std::lock_guard<std::mutex> lock(m_writerMutex);
        if (m_localRecordingWriter)
            m_localRecordingWriter->write(frame);
    }
}

// While asleep, events are ignored altogether; sleep(false) opens anew and reads the channel and
// its status afresh. The type number picks the cast, and an event whose class does not match gives
// null and is passed over.
void CoreServiceMediaControl::onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event)
{
    if (!event || m_isSleep)
        return;
    switch (event->EventTypeId()) {
    case 1: {
        const auto* status = dynamic_cast<const Device::DeviceStatusEvent*>(event.get());
        if (status && status->deviceID == m_deviceID) {
            CLOG_DEBUG(kCoreServiceMediaControlTag, "onCoreServiceEventTriggered():: DeviceStatusEventType!, deviceID={}", m_deviceID);
            onChannelStatusChanged();
        }
        break;
    }
    case 2: {
        const auto* status = dynamic_cast<const Device::ChannelStatusEvent*>(event.get());
        if (status && status->deviceID == m_deviceID && status->channelStatus.count(m_channelID)) {
            CLOG_DEBUG(kCoreServiceMediaControlTag, "onCoreServiceEventTriggered():: ChannelStatusEventType!, deviceID={}, channelID={}",
                       m_deviceID, m_channelID);
            onChannelStatusChanged();
        }
        break;
    }
    case 7: {
        const auto* dropped = dynamic_cast<const Device::MediaDisconnectedEvent*>(event.get());
        // The media id matters here too: a late disconnect of a session already replaced must not
        // close the one now open.
        if (dropped && !m_isClosed && dropped->deviceID == m_deviceID && dropped->channelID == m_channelID
            && dropped->mediaID == m_mediaID) {
            close();
            CLOG_DEBUG(kCoreServiceMediaControlTag, "onMediaDisconnected(), CLOSE deviceID={}, channeID={}", m_deviceID, m_channelID);
            m_frameSource->setStatus(FrameSourceBase::Failed_MediaDisconnected);
            m_dropped = true;
            startReopenTimer(true, false);
        }
        break;
    }
    case 10023: {
        const auto* saved = dynamic_cast<const Core::SaveChannelsEvent*>(event.get());
        if (!saved)
            break;
        for (const Core::DeviceChannel& channel : saved->channels) {
            // A save can list many channels; the first match is enough, since the handler looks
            // the channel up again through the link.
            if (channel.deviceID == m_deviceID && channel.channelID == m_channelID) {
                onChannelConfigChanged();
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

// A live session follows its channel: a bad status closes it, and a good one reopens it after the
// quick period if it is closed. Further good events before the timer expires start the wait again,
// because startReopenTimer() replaces the timer.
void CoreServiceMediaControl::onChannelStatusChanged()
{
    Core::ChannelStatus status;
    if (!m_link || !m_link->FindChannelStatus(m_deviceID, m_channelID, status)) {
        CLOG_ERROR(kCoreServiceMediaControlTag, "onChannelStatusChanged(), cannot find status of deviceID={}, channelID={}, mediaID={}",
                   m_deviceID, m_channelID, m_mediaID);
        return;
    }
    const bool good = IsGoodStatus(status.status);
    m_channelStatus = status;
    if (!isLiveParam()) {
        // The recording stays on the recorder whatever its camera does: an
        // open playback goes on. A session the device dropped (or could not
        // open) waits for the channel to come back, and then opens again at
        // the position it had; the status is kept for the reopen timer.
        CLOG_INFO(kCoreServiceMediaControlTag, "video channel status changed, but playback will be continued. deviceID={}, channeID={}, "
                        "mediaID={}, good={}, waitingForReopen={}",
                  m_deviceID, m_channelID, m_mediaID, good, m_dropped);
        if (good && m_dropped && m_isClosed && !m_isSleep)
            startReopenTimer(true, true);
        return;
    }
    CLOG_INFO(kCoreServiceMediaControlTag, "video channel status changed, deviceID={}, channeID={}, mediaID={}, good={}", m_deviceID,
              m_channelID, m_mediaID, good);
    if (!good) {
        if (!m_isClosed) {
            close();
            CLOG_DEBUG(kCoreServiceMediaControlTag, "onChannelStatusChanged(), CLOSE deviceID={}, channeID={}", m_deviceID, m_channelID);
        }
        m_frameSource->setStatus(FrameSourceBase::Failed_ChannelDisconnected);
    } else if (m_isClosed && !m_isSleep) {
        startReopenTimer(true, true);
    }
}

// The frame source gets the new channel data in any case. Only a live session whose own profile
// changed is reopened: a new low profile does not disturb a running high stream.
void CoreServiceMediaControl::onChannelConfigChanged()
{
    Core::DeviceChannel channel;
    if (!m_link || !m_link->FindChannel(m_deviceID, m_channelID, channel)) {
        CLOG_ERROR(kCoreServiceMediaControlTag, "onChannelConfigChanged(), cannot find deviceID={}, channelID={}", m_deviceID, m_channelID);
        return;
    }
    CLOG_DEBUG(kCoreServiceMediaControlTag, "onChannelConfigChanged(), deviceID={}, channeID={}", m_deviceID, m_channelID);
    m_frameSource->updateChannel(channel);
    if (!isLiveParam())
        return;
    const bool highChanged = m_requestStreamType == static_cast<int>(MediaStreamType::LiveHigh)
                             && channel.highProfileID != m_highProfileId;
    const bool lowChanged = m_requestStreamType == static_cast<int>(MediaStreamType::LiveLow)
                            && channel.lowProfileID != m_lowProfileId;
    if (highChanged || lowChanged) {
        CLOG_DEBUG(kCoreServiceMediaControlTag, "onChannelConfigChanged(), stream profile changed reopen!!, deviceID={}, channelID={}",
                   m_deviceID, m_channelID);
        reopen(false);
    }
}

// Has to run between close() and open(). After close() no frame of the old session moves the
// position any more, and open() overwrites m_isPlay, m_speed and both positions from m_mediaParam.
// With resetPlayback false, a stream paused at speed 2 opens again paused at speed 2; with true it
// plays at speed 1.
void CoreServiceMediaControl::resumeRecordedAt(bool resetPlayback)
{
    if (isLiveParam())
        return;
    m_mediaParam.startTime = m_lastFrameTimeMsec;
    if (resetPlayback) {
        m_mediaParam.pausedOpen = false;
        m_mediaParam.speed = 1.0;
    } else {
        m_mediaParam.pausedOpen = !m_isPlay;
        m_mediaParam.speed = m_speed;
    }
}

void CoreServiceMediaControl::reopen(bool resetPlayback)
{
    close();
    resumeRecordedAt(resetPlayback);
    open();
}

// Holds one pending reopen at most, as a new call replaces the old timer. The interval and the
// slot are chosen apart: quick decides the interval alone, disconnected also decides which
// conditions are tested at expiry.
void CoreServiceMediaControl::startReopenTimer(bool disconnected, bool quick)
{
    delete m_reopenTimer;
    m_reopenTimer = new QTimer();
    m_reopenTimer->setSingleShot(true);
    const int interval = quick ? m_quickReopenMsec : (disconnected ? m_reconnectPeriodMsec : m_videoLossReopenMsec);
    m_reopenTimer->setInterval(interval);
    CLOG_DEBUG(kCoreServiceMediaControlTag, "startReopenTimer(), deviceID={}, channelID={}, mediaID={}, expireAfter={}ms", m_deviceID,
               m_channelID, m_mediaID, interval);
    if (disconnected)
        connect(m_reopenTimer, &QTimer::timeout, this, &CoreServiceMediaControl::onDisconnectedReopenTimerExpired,
                Qt::QueuedConnection);
    else
        connect(m_reopenTimer, &QTimer::timeout, this, &CoreServiceMediaControl::onVideoLossReopenTimerExpired,
                Qt::QueuedConnection);
    m_reopenTimer->start();
}

// The state is tested again because a queued timeout can still arrive after the timer was stopped
// or the session opened. If the channel is not good, no new timer starts; the next good status
// event does that.
void CoreServiceMediaControl::onDisconnectedReopenTimerExpired()
{
    CLOG_DEBUG(kCoreServiceMediaControlTag,
               "onDisconnectedReopenTimerExpired(), deviceId={}, channelId={}, mediaId={}, good={}, closed={}, "
               "sleep={}",
               m_deviceID, m_channelID, m_mediaID, channelGood(), m_isClosed.load(), m_isSleep.load());
    if (!channelGood() || !m_isClosed || m_isSleep)
        return;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "onDisconnectedReopenTimerExpired(), start reopen(), deviceId={}, channelId={}, mediaId={}",
               m_deviceID, m_channelID, m_mediaID);
    reopen(true);
}

// Acts on live streams only; for recorded ones the loss is just logged. The session stays open
// during the wait, so frames can still return before the timer expires.
void CoreServiceMediaControl::onVideoLossTriggered()
{
    if (isLiveParam()) {
        CLOG_INFO(kCoreServiceMediaControlTag, "[LIVE] onVideoLossTriggered(), deviceID={}, channelID={}", m_deviceID, m_channelID);
        if (!m_isClosed && !m_isSleep)
            startReopenTimer(false, false);
    } else {
        CLOG_INFO(kCoreServiceMediaControlTag, "[PLAY] onVideoLossTriggered(), deviceID={}, channelID={}", m_deviceID, m_channelID);
    }
}

void CoreServiceMediaControl::onVideoLossReopenTimerExpired()
{
    // Unlike the disconnected case this needs an open session, and one whose source still reports
    // the timeout; if the status has changed meanwhile, the stream is left alone.
    if (!channelGood() || m_isClosed || m_isSleep || m_frameSource->status() != FrameSourceBase::Failed_Timedout)
        return;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "onVideoLossReopenTimerExpired()");
    reopen(true);
}

// Chooses the stream again for the current output size and returns true only if it reopened. A
// change of size that leads to the same stream type costs nothing.
bool CoreServiceMediaControl::checkDualStream()
{
    const int type = m_mediaParam.streamType;
    const bool liveType = CorvaneMediaParam::IsLiveStreamType(type);
    const bool playbackType = type == CorvaneMediaParam::PlaybackAuto || type == CorvaneMediaParam::PlaybackLow
                              || type == CorvaneMediaParam::PlaybackHigh;
    if (!((m_frameSource->supportDualStreamLive() && liveType)
          || (m_frameSource->supportDualStreamPlayback() && playbackType)))
        return false;
    const int wanted = static_cast<int>(ToMediaStreamType(type, isHigh()));
    if (wanted == m_requestStreamType)
        return false;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "checkDualStream(), change dual stream source, {},{}", wanted, m_requestStreamType);
    // A recorded stream that is still loading is left to finish. The caller gets false, so the
    // switch is made only if this is called again later.
    if (!liveType && m_frameSource->status() == FrameSourceBase::Loading) {
        CLOG_DEBUG(kCoreServiceMediaControlTag, "checkDualStream(), internal reopen is doing do nothing");
        return false;
    }
    close();
    resumeRecordedAt(false);
    open();
    return true;
}

bool CoreServiceMediaControl::changeStreamType(CorvaneMediaParam::StreamType streamType)
{
    // Stored before the comparison, so the new type holds for later opens even when the current
    // stream already fits and false is returned.
    m_mediaParam.streamType = streamType;
    const int wanted = static_cast<int>(ToMediaStreamType(streamType, isHigh()));
    if (wanted == m_requestStreamType)
        return false;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "changeStreamType(), change dual stream source, {},{}", wanted, m_requestStreamType);
    close();
    resumeRecordedAt(false);
    open();
    return true;
}

// resumeRecordedAt() is left out on purpose of the new parameters: the session starts at the time,
// speed and pause state that they give, not at the old position.
bool CoreServiceMediaControl::switchingOpen(const CorvaneMediaParam* param)
{
    close();
    setMediaParam(param);
    open();
    return true;
}

void CoreServiceMediaControl::sleep(bool isOn)
{
    if (isOn == m_isSleep)
        return;
    CLOG_DEBUG(kCoreServiceMediaControlTag, "Sleep Mode Changed, deviceID={}, channelID={}, isOn={}", m_deviceID, m_channelID, isOn);
    // Changed before close() and open(): going to sleep, frames and events are turned away at
    // once; waking, the frames of the new session must not find the flag still set. A recorded
    // stream wakes playing at speed 1 from its last frame time.
    m_isSleep = isOn;
    close();
    if (!isOn) {
        resumeRecordedAt(true);
        open();
    }
    m_frameSource->sleep(isOn);
}

// Starts or stops writing the live stream to a file and returns true only when a recording has
// started. A running recording is ended first, even if the new one is then refused.
bool CoreServiceMediaControl::setLocalRecording(bool recordingStart, QString filePath, QString fileName, int duration)
{
    if (!recordingStart) {
        stopLocalRecording();
        return false;
    }
    stopLocalRecording();
    if (m_isClosed || !isLiveParam())
        return false;
    // The last dot counts: "gate.east.kvx" gives "gate.east" and "kvx", while "gate" and "gate."
    // are refused. The lower-case kind selects the writer; the file name keeps the extension as it
    // was typed.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == fileName.size() - 1)
        return false;
    const QString base = fileName.left(dot);
    const QString extension = fileName.mid(dot + 1);
    const QString kind = extension.toLower();
    if (kind != QLatin1String("mkv") && kind != QLatin1String("kvx"))
        return false;

    // The file names the device by the name it gives itself. That name
    // comes from the device and becomes part of a path: it is made safe (as
    // snapshot names are) and the result must stay in the chosen folder.
    Core::Device device;
    const std::string deviceName =
        m_link && m_link->FindDevice(m_deviceID, device) ? device.deviceName : std::string();
    const QString name = LocalRecordingPath::FileName(base, QString::fromStdString(deviceName), extension);
    if (LocalRecordingPath::Resolve(filePath, name).isEmpty()) {
        CLOG_WARN(kCoreServiceMediaControlTag, "setLocalRecording(), file name leaves the recording folder, deviceID={}, channelID={}",
                  m_deviceID, m_channelID);
        return false;
    }
    // The slot taken here has to be given back exactly once: just below if no writer results,
    // otherwise by stopLocalRecording().
    if (!FileWriteManager::instance().reserveLocalRecording()) {
        CLOG_WARN(kCoreServiceMediaControlTag, "setLocalRecording(), {} local recordings already run, deviceID={}, channelID={}",
                  FileWriteManager::kMaxRunning, m_deviceID, m_channelID);
        return false;
    }
    Core::DeviceChannel channel;
    const std::string channelName =
        m_link && m_link->FindChannel(m_deviceID, m_channelID, channel) ? channel.name : std::string();
    std::unique_ptr<LocalRecordingWriter> writer =
        m_writerFactory ? m_writerFactory(kind, filePath, name, channelName) : nullptr;
    if (!writer) {
        FileWriteManager::instance().releaseLocalRecording();
        CLOG_WARN(kCoreServiceMediaControlTag, "setLocalRecording(), no writer for {} files, deviceID={}, channelID={}", kind.toStdString(),
                  m_deviceID, m_channelID);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_writerMutex);
        m_localRecordingWriter = std::move(writer);
    }
    // The duration is in minutes, and zero or less means no limit. 10 gives 600000 ms; 35791 still
    // fits the timer's int, while 35792 would be 2147520000 and is cut to 2147483647. The
    // multiplication is done in 64 bits so that it does not overflow before the cut.
    if (duration > 0) {
        m_localRecordingTimer = new QTimer();
        m_localRecordingTimer->setSingleShot(true);
        // The limit comes from the settings file; a timer holds at most
        // about 24 days, so a longer one records until then.
        const qint64 limitMsec = std::min<qint64>(static_cast<qint64>(duration) * 60000,
                                                  std::numeric_limits<int>::max());
        m_localRecordingTimer->setInterval(static_cast<int>(limitMsec));
        // The queued connection runs the slot after the timer's signal has returned, which matters
        // because stopLocalRecording() deletes this timer.
        connect(m_localRecordingTimer, &QTimer::timeout, this, &CoreServiceMediaControl::stopLocalRecording,
                Qt::QueuedConnection);
        m_localRecordingTimer->start();
    }
    // Set last: the frame thread looks for a writer only once one is in place, and
    // stopLocalRecording() releases the slot only when this flag is set.
    m_isLocalRecording = true;
    return true;
}

// May be called with nothing running, as close() does each time; the slot is then not released and
// no signal is sent. The signal goes out for every end of a running recording, not just the time
// limit, and before the writer is let go below.
void CoreServiceMediaControl::stopLocalRecording()
{
    if (m_isLocalRecording) {
        FileWriteManager::instance().releaseLocalRecording();
        m_isLocalRecording = false;
        emit localRecordingTimeout();
    }
    // The writer is moved out under the lock and destroyed after it, so the frame thread waits
    // only for the move and not for the writer's destructor.
    std::unique_ptr<LocalRecordingWriter> writer;
    {
        std::lock_guard<std::mutex> lock(m_writerMutex);
        writer = std::move(m_localRecordingWriter);
    }
    writer.reset();
    delete m_localRecordingTimer;
    m_localRecordingTimer = nullptr;
}

} // namespace Corvane::Media
