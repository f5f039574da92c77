// Open, close and stream switches of the player.

#include "Player/CorvaneMediaPlayer.h"

#include "CoreLink/IMediaCoreLink.h"
#include "Dewarp/ImvDewarp.h"
#include "Log.h"
#include "MediaControl/PosMediaControl.h"

namespace Corvane::Media {

namespace {

// Fills the player's shared media parameters, opens and closes the control that produces pictures,
// and switches streams while that control stays open. A player either owns its control, made by
// open(), or borrows another player's source through setRefSourceType(); open() and close() act on
// the owned kind and leave a borrowed source alone. The setters come first, since open() hands the
// parameter object to the control. Video passes through a mailbox tied to a generation, other
// signals arrive queued, and disconnectSource() must run before connectToSource() attaches again.
constexpr const char* kCorvaneMediaPlayerSessionTag = "[MediaPlayer] ";

using SourceSignal = void (FrameSourceBase::*)();
using PlayerSignal = void (CorvaneMediaPlayer::*)();

// Source change signals the player republishes under the same name.
const std::pair<SourceSignal, PlayerSignal> kRelays[] = {
    {&FrameSourceBase::statusChanged, &CorvaneMediaPlayer::statusChanged},
    {&FrameSourceBase::mediaNameChanged, &CorvaneMediaPlayer::mediaNameChanged},
    {&FrameSourceBase::durationChanged, &CorvaneMediaPlayer::durationChanged},
    {&FrameSourceBase::speedChanged, &CorvaneMediaPlayer::speedChanged},
    {&FrameSourceBase::playbackStateChanged, &CorvaneMediaPlayer::playbackStateChanged},
    {&FrameSourceBase::streamTypeChanged, &CorvaneMediaPlayer::streamTypeChanged},
    {&FrameSourceBase::subtitleChanged, &CorvaneMediaPlayer::subtitleChanged},
    {&FrameSourceBase::supportVideoInChanged, &CorvaneMediaPlayer::supportVideoInChanged},
    {&FrameSourceBase::supportAudioInChanged, &CorvaneMediaPlayer::supportAudioInChanged},
    {&FrameSourceBase::supportAudioOutChanged, &CorvaneMediaPlayer::supportAudioOutChanged},
    {&FrameSourceBase::supportDualStreamLiveChanged, &CorvaneMediaPlayer::supportDualStreamLiveChanged},
    {&FrameSourceBase::supportDualStreamPlaybackChanged, &CorvaneMediaPlayer::supportDualStreamPlaybackChanged},
    {&FrameSourceBase::supportPanTiltChanged, &CorvaneMediaPlayer::supportPanTiltChanged},
    {&FrameSourceBase::supportZoomChanged, &CorvaneMediaPlayer::supportZoomChanged},
    {&FrameSourceBase::supportZoom1xChanged, &CorvaneMediaPlayer::supportZoom1xChanged},
    {&FrameSourceBase::supportAreaZoomChanged, &CorvaneMediaPlayer::supportAreaZoomChanged},
    {&FrameSourceBase::supportPtzHomeChanged, &CorvaneMediaPlayer::supportPtzHomeChanged},
    {&FrameSourceBase::supportPresetChanged, &CorvaneMediaPlayer::supportPresetChanged},
    {&FrameSourceBase::supportSwingChanged, &CorvaneMediaPlayer::supportSwingChanged},
    {&FrameSourceBase::supportGroupChanged, &CorvaneMediaPlayer::supportGroupChanged},
    {&FrameSourceBase::supportTourChanged, &CorvaneMediaPlayer::supportTourChanged},
    {&FrameSourceBase::supportTraceChanged, &CorvaneMediaPlayer::supportTraceChanged},
    {&FrameSourceBase::supportDefogChanged, &CorvaneMediaPlayer::supportDefogChanged},
    {&FrameSourceBase::supportSimpleFocusChanged, &CorvaneMediaPlayer::supportSimpleFocusChanged},
    {&FrameSourceBase::supportAutoFocusChanged, &CorvaneMediaPlayer::supportAutoFocusChanged},
    {&FrameSourceBase::supportResetFocusChanged, &CorvaneMediaPlayer::supportResetFocusChanged},
    {&FrameSourceBase::supportFocusChanged, &CorvaneMediaPlayer::supportFocusChanged},
    {&FrameSourceBase::supportIrisChanged, &CorvaneMediaPlayer::supportIrisChanged},
    {&FrameSourceBase::supportDurationChanged, &CorvaneMediaPlayer::supportDurationChanged},
    {&FrameSourceBase::supportTimelineChanged, &CorvaneMediaPlayer::supportTimelineChanged},
    {&FrameSourceBase::supportSmartSearchChanged, &CorvaneMediaPlayer::supportSmartSearchChanged},
    {&FrameSourceBase::supportSmartSearchFilterChanged, &CorvaneMediaPlayer::supportSmartSearchFilterChanged},
    {&FrameSourceBase::ptzPresetsChanged, &CorvaneMediaPlayer::ptzPresetsChanged},
    {&FrameSourceBase::maxPtzPresetsChanged, &CorvaneMediaPlayer::maxPtzPresetsChanged},
    {&FrameSourceBase::swingPanStartPresetChanged, &CorvaneMediaPlayer::swingPanStartPresetChanged},
    {&FrameSourceBase::groupPresetsChanged, &CorvaneMediaPlayer::groupPresetsChanged},
    {&FrameSourceBase::tourPresetsChanged, &CorvaneMediaPlayer::tourPresetsChanged},
    {&FrameSourceBase::tracePresetsChanged, &CorvaneMediaPlayer::tracePresetsChanged},
    {&FrameSourceBase::enablePtzChanged, &CorvaneMediaPlayer::enablePtzChanged},
    {&FrameSourceBase::supportMicChanged, &CorvaneMediaPlayer::supportMicChanged},
    {&FrameSourceBase::deviceUsingSetupChanged, &CorvaneMediaPlayer::deviceUsingSetupChanged},
    {&FrameSourceBase::videoCodecChanged, &CorvaneMediaPlayer::videoCodecChanged},
    {&FrameSourceBase::audioCodecChanged, &CorvaneMediaPlayer::audioCodecChanged},
    {&FrameSourceBase::videoKbpsChanged, &CorvaneMediaPlayer::videoKbpsChanged},
    {&FrameSourceBase::videoFpsChanged, &CorvaneMediaPlayer::videoFpsChanged},
    {&FrameSourceBase::videoProfileChanged, &CorvaneMediaPlayer::videoProfileChanged},
    {&FrameSourceBase::videoBufferingCountChanged, &CorvaneMediaPlayer::videoBufferingCountChanged},
    {&FrameSourceBase::permissionPlaybackChanged, &CorvaneMediaPlayer::permissionPlaybackChanged},
    {&FrameSourceBase::permissionLocalRecordingChanged, &CorvaneMediaPlayer::permissionLocalRecordingChanged},
    {&FrameSourceBase::permissionPtzControlChanged, &CorvaneMediaPlayer::permissionPtzControlChanged},
    {&FrameSourceBase::permissionAudioInChanged, &CorvaneMediaPlayer::permissionAudioInChanged},
    {&FrameSourceBase::permissionMicChanged, &CorvaneMediaPlayer::permissionMicChanged},
    {&FrameSourceBase::supportFisheyeDewarpChanged, &CorvaneMediaPlayer::supportFisheyeDewarpChanged},
    {&FrameSourceBase::fisheyeLocationChanged, &CorvaneMediaPlayer::fisheyeLocationChanged},
    {&FrameSourceBase::fisheyeLensTypeChanged, &CorvaneMediaPlayer::fisheyeLensTypeChanged},
};

} // namespace

// Derives the seekable flag from the stream type now in the parameters, so it has to run after
// setStreamType(). The signal goes out on a real change: going from LiveAuto to PlaybackHigh emits
// once, and going on to PlaybackLow emits nothing.
void CorvaneMediaPlayer::updateSeekable()
{
    const int type = m_mediaParam->streamType();
    const bool seekable = type == CorvaneMediaParam::PlaybackAuto || type == CorvaneMediaParam::PlaybackLow
                          || type == CorvaneMediaParam::PlaybackHigh;
    if (seekable == m_seekable)
        return;
    m_seekable = seekable;
    emit seekableChanged();
}

// Stores a camera request and nothing more: no control is touched here, and the values take effect
// when open() passes the parameters on.
void CorvaneMediaPlayer::setCameraType(CorvaneMediaParam::StreamType streamType, QString serviceId, QString deviceId,
                                       QString channelId, QString sessionId, QString profileId, qlonglong startTime,
                                       qlonglong endTime, int trackId, float speed, bool paused, QString posId,
                                       bool isPosPlayback)
{
    // The type as asked is kept next to the resolved one, because checkDualStream() resolves it
    // again later and could not recover an automatic request from the resolved value.
    m_requestedStreamType = streamType;
    CorvaneMediaParam* p = m_mediaParam;
    p->setSourceType(CorvaneMediaParam::Camera);
    p->setStreamType(resolveStreamType(streamType, m_itemProfile));
    p->setServiceId(serviceId);
    p->setDeviceId(deviceId);
    p->setChannelId(channelId);
    p->setSessionId(sessionId);
    p->setProfileId(profileId);
    p->setStartTime(startTime);
    p->setEndTime(endTime);
    p->setTrackId(trackId);
    p->setSpeed(static_cast<double>(speed));
    p->paused = paused;
    p->setPosId(posId);
    // The flag is written for PlaybackAuto requests alone; other types leave the earlier value
    // standing, which isPosRequest() has to allow for.
    if (streamType == CorvaneMediaParam::PlaybackAuto)
        p->setPosPlayback(isPosPlayback);
    updateSeekable();
}

// Prepares a file for playback. Its stream type is fixed to PlaybackHigh, without
// resolveStreamType(), and that type is what makes the file seekable in updateSeekable().
void CorvaneMediaPlayer::setLocalResourceType(QUrl localResource)
{
    m_mediaParam->setSourceType(CorvaneMediaParam::LocalResource);
    m_mediaParam->setStreamType(CorvaneMediaParam::PlaybackHigh);
    m_mediaParam->setLocalResource(localResource);
    updateSeekable();
}

// Attaches the player to a source that somebody else owns, or detaches it when mediaSource is
// null. It replaces the connections and the dewarper but creates no control, so close() later
// finds nothing of its own to close.
void CorvaneMediaPlayer::setRefSourceType(FrameSourceBase* mediaSource, QUrl localResource)
{
    CLOG_DEBUG(kCorvaneMediaPlayerSessionTag, "setRefSourceType() {}", static_cast<const void*>(mediaSource));
    // A player with its own control keeps it: replacing m_mediaSource here would leave the control
    // running while the player listened to another source.
    if (m_mediaControl) {
        CLOG_WARN(kCorvaneMediaPlayerSessionTag, "setRefSourceType() ignored since already has it's own source!!");
        return;
    }
    if (mediaSource == m_mediaSource.data())
        return;
    m_mediaParam->setSourceType(CorvaneMediaParam::RefSource);
    m_isRefSource = true;
    m_mediaParam->setLocalResource(localResource);
    // Connections to the previous source go before the pointer changes; otherwise both sources
    // would feed this player at once.
    disconnectSource();
    m_mediaSource = mediaSource;
    if (mediaSource) {
        // The destroyed handler sits in the same list as the other connections, so
        // disconnectSource() removes it too. Without that, the end of a source given up earlier
        // would clear the pointer to its successor.
        m_sourceConnections.push_back(connect(mediaSource, &QObject::destroyed, this, [this] {
            CLOG_DEBUG(kCorvaneMediaPlayerSessionTag, "setRefSourceType():: destroyed refSource target!!");
            m_mediaSource.clear();
        }));
        // Needs m_mediaSource to be set already, because connectToSource() reads the source from
        // there.
        connectToSource();
    }
    // A zoom target follows its source's dewarping from the start.
    if (m_mediaSource && m_mediaSource->fisheyeDewarpStatus())
        resetFisheyeDewarp();
    else
        m_dewarp.reset();
    // The relays report later changes only. The borrowed source may have had its name, status and
    // stream type for a long time, so they are announced by hand here.
    emit mediaSourceChanged();
    emit mediaNameChanged();
    emit statusChanged();
    emit streamTypeChanged();
    // A paused source may have no new frame to send, so its last one is requested to give this
    // view a picture without waiting for playback to resume.
    if (m_mediaSource && m_mediaSource->playbackState() == PausedState)
        m_mediaSource->requestLastVideoFrame();
}

// Ends the delivery from the current source: the stored connections are cut, the waiting frame is
// dropped and a snapshot still waiting for its image is given up. The source itself is neither
// closed nor deleted.
void CorvaneMediaPlayer::disconnectSource()
{
    for (const auto& connection : m_sourceConnections)
        QObject::disconnect(connection);
    m_sourceConnections.clear();
    m_mailbox->clear();
    // With the flag down, onLastOriginalVideoImage() ignores an image of the old source that still
    // arrives, so it is not saved under the new stream's name.
    m_snapshotPending = false;
}

// Connects the current source and records each connection in m_sourceConnections. A second call
// without disconnectSource() in between would connect everything twice, and audio and relayed
// signals would then arrive doubled. A null source connects nothing.
void CorvaneMediaPlayer::connectToSource()
{
    FrameSourceBase* source = m_mediaSource.data();
    if (!source)
        return;
    auto& out = m_sourceConnections;
    // Frames go through the mailbox (connected directly on the worker's
    // thread), so a frame that is superseded before the GUI thread gets to
    // it is dropped instead of queued behind the newer one.
    // The connection posts in the mailbox's current generation: once the
    // source is switched, a frame still inside this call is refused.
    VideoFrameMailboxPtr mailbox = m_mailbox;
    // Read once and captured by value: the frame connection goes on posting under this number even
    // after the mailbox has moved on, which is how the mailbox can tell its late frames apart.
    const quint64 generation = mailbox->generation();
    // The lambda captures the mailbox and the number, not the player, so a frame handed over on
    // the worker's thread touches no player state.
    out.push_back(connect(
        source, &FrameSourceBase::newVideoFrame, source,
        [mailbox, generation](const QVideoFrame& frame, qlonglong timeMsec, bool jpeg) {
            mailbox->post(frame, timeMsec, jpeg, generation);
        },
        Qt::DirectConnection));
    // Audio is queued and not sent through the mailbox, because dropping a superseded block there
    // would leave a gap in the sound.
    out.push_back(connect(source, &FrameSourceBase::newAudioFrame, this, &CorvaneMediaPlayer::onNewAudioFrame,
                          Qt::QueuedConnection));
    for (const auto& relay : kRelays)
        out.push_back(connect(source, relay.first, this, relay.second, Qt::QueuedConnection));
    // From here on the signals go to slots of the player rather than straight to a signal of the
    // same name, so they stay out of kRelays.
    out.push_back(connect(source, &FrameSourceBase::videoSizeChanged, this, &CorvaneMediaPlayer::onVideoSizeChanged,
                          Qt::QueuedConnection));
    out.push_back(connect(source, &FrameSourceBase::videoOutSizeChanged, this,
                          &CorvaneMediaPlayer::onVideoOutSizeChanged, Qt::QueuedConnection));
    out.push_back(connect(source, &FrameSourceBase::micStatusChanged, this, &CorvaneMediaPlayer::onMicStatusChanged,
                          Qt::QueuedConnection));
    out.push_back(connect(source, &FrameSourceBase::deviceTalkResult, this, &CorvaneMediaPlayer::onTalkResult,
                          Qt::QueuedConnection));
    out.push_back(connect(source, &FrameSourceBase::lastOriginalVideoImage, this,
                          &CorvaneMediaPlayer::onLastOriginalVideoImage, Qt::QueuedConnection));
    out.push_back(connect(source, &FrameSourceBase::fisheyeDewarpStatusChanged, this,
                          &CorvaneMediaPlayer::onFisheyeDewarpStatusChanged, Qt::QueuedConnection));
    out.push_back(connect(source, &FrameSourceBase::fisheyeParamChanged, this,
                          &CorvaneMediaPlayer::onFisheyeParamChanged, Qt::QueuedConnection));
    out.push_back(connect(source, &FrameSourceBase::fisheyeRollAngleChanged, this,
                          &CorvaneMediaPlayer::onFisheyeRollAngleChanged, Qt::QueuedConnection));
}

// Creates the control that fits the parameters, wires it up, configures it and opens it, in that
// order. With a source or control already present it does nothing, so a second call is harmless
// and a borrowed source is not replaced. The outcome is reported later through onOpenResult().
void CorvaneMediaPlayer::open()
{
    if (m_mediaSource || m_mediaControl) {
        CLOG_DEBUG(kCorvaneMediaPlayerSessionTag, "open(), it would be refsource, do nothing!");
    } else {
        CLOG_DEBUG(kCorvaneMediaPlayerSessionTag,
                   "open(), create new media source, type={}, deviceId={}, channelId={}, outRes={}x{}, screenRatio={}, "
                   "isAutoHighProfile={}",
                   static_cast<int>(m_mediaParam->sourceType()), m_mediaParam->deviceId().toStdString(),
                   m_mediaParam->channelId().toStdString(), m_outputWidth, m_outputHeight, m_screenPixelRatio,
                   m_isAutoHighProfile);
        // The choice depends on the source type and the local resource, so both must be set before
        // open(). With no matching kind, or no control made for it, the player stays unopened and
        // no signal is emitted.
        const auto kind = MediaControlChoice::choose(m_mediaParam->sourceType(), m_mediaParam->localResource());
        if (kind == MediaControlChoice::Kind::None)
            return;
        MediaControlBase* control = makeControl(kind);
        if (!control)
            return;
        m_mediaControl = control;
        // The source comes from the control and may be null, so the steps below test for it and
        // connectToSource() returns early.
        m_mediaSource = control->source();
        if (m_mediaSource)
            m_mediaSource->setEnableAudioOut(m_enableAudioOut);
        // A file opened for privacy masks keeps its pictures from the first
        // one on (masks drawn on it get their crop pictures) and opens
        // paused, on the picture the masks are drawn on.
        if (m_enableMaskingMode && m_mediaSource) {
            m_mediaSource->setKeepLastVideoOutput(true);
            m_mediaParam->paused = true;
        }
        // Before the first picture: a surface that draws RGB only gets it
        // from the start.
        if (surfaceWantsRgb())
            askSourceForRgb();
        // Connected before control->open(), so that nothing the source emits while opening is
        // missed.
        connectToSource();
        // Till text stored in a played file goes to the till-text reader as
        // a recorder's POS stream does. A device stream's own metadata
        // (analytics, not receipts) does not, and a zoom target borrowing
        // this source never connects it twice.
        if (kind != MediaControlChoice::Kind::Device && m_mediaSource)
            m_sourceConnections.push_back(connect(m_mediaSource.data(), &FrameSourceBase::newMetaFrame, this,
                                                  &CorvaneMediaPlayer::onNewMetaFrame, Qt::QueuedConnection));
        // The control's own connections are not kept in m_sourceConnections: they survive the
        // reconnecting in changeCameraStream() and end when close() deletes the control.
        connect(control, &MediaControlBase::openResult, this, &CorvaneMediaPlayer::onOpenResult,
                Qt::QueuedConnection);
        connect(control, &MediaControlBase::mediaIdChanged, this, &CorvaneMediaPlayer::mediaIdChanged,
                Qt::QueuedConnection);
        if (kind == MediaControlChoice::Kind::Device)
            connect(control, &MediaControlBase::localRecordingTimeout, this,
                    &CorvaneMediaPlayer::onLocalRecordingTimeout, Qt::QueuedConnection);
        // Stays empty when there is no core link, the device id is empty or the device is not
        // found; the control is opened all the same.
        std::string mac;
        if (const auto link = coreLink(); link && !m_mediaParam->deviceId().isEmpty()) {
            Core::Device device;
            if (link->FindDevice(m_mediaParam->deviceId().toStdString(), device))
                mac = device.macAddress;
        }
        // The control receives its address, parameters and output size before open(), so it can
        // start with the right stream and picture size.
        control->setMacAddress(mac);
        control->setMediaParam(m_mediaParam);
        control->updateOutputParam(m_screenPixelRatio, m_outputWidth, m_outputHeight);
        control->setKeepOriginalSize(m_keepOriginalSize);
        control->open();
        // The till-text stream is a second control beside the main one, opened for device sources
        // when the request asks for it.
        if (kind == MediaControlChoice::Kind::Device && isPosRequest())
            openPosControl();
        emit mediaSourceChanged();
    }
}

// Decides whether open() also starts the till-text control. The first test relies on the order of
// the enum: PosLive and whatever is declared with a higher value count as POS requests. For
// instance, PlaybackAuto with the flag set gives true, while a LiveAuto request after it gives
// false although the flag is still set.
bool CorvaneMediaPlayer::isPosRequest() const
{
    // A live request keeps the POS flag of an earlier playback request, so
    // the flag alone marks only recorded streams.
    return m_mediaParam->streamType() >= CorvaneMediaParam::PosLive
        || (m_mediaParam->isPosPlayback() && !m_mediaParam->isLive());
}

// Starts the till-text control on the same parameter object as the main control. Its frames are
// connected before open(), so the first ones are not lost.
void CorvaneMediaPlayer::openPosControl()
{
    auto* pos = new PosMediaControl(this, coreLink());
    m_posControl = pos;
    // Frames come on a network thread; the manager takes them from here.
    connect(pos, &PosMediaControl::newMetaFrame, this, &CorvaneMediaPlayer::onNewMetaFrame, Qt::QueuedConnection);
    pos->setMediaParam(m_mediaParam);
    pos->open();
}

void CorvaneMediaPlayer::closePosControl()
{
    if (!m_posControl)
        return;
    MediaControlBase* pos = m_posControl.data();
    // Cleared before the delete, so code reached while the control shuts down finds no
    // m_posControl rather than one half destroyed.
    m_posControl.clear();
    delete pos; // closes its stream

}

// Tears down what open() built: first the deliveries, then the till-text control, then the main
// control. The signals follow once the pointers are empty, so a handler that asks the player sees
// it closed. Without an own control, as with a borrowed source, nothing is changed or emitted.
void CorvaneMediaPlayer::close()
{
    if (m_mediaControl) {
        CLOG_DEBUG(kCorvaneMediaPlayerSessionTag, "close(), deviceId={}, channelId={}", m_mediaParam->deviceId().toStdString(),
                   m_mediaParam->channelId().toStdString());
        disconnectSource();
        closePosControl();
        // The raw pointer is held because m_mediaControl is cleared before the object is deleted.
        MediaControlBase* control = m_mediaControl.data();
        m_dewarp.reset();
        m_dewarpOutSize = QSize(0, 0);
        control->close();
        m_mediaControl.clear();
        m_mediaSource.clear();
        delete control;
        // Lets go of the last picture, so a later snapshot or repaint cannot use a frame of the
        // closed stream.
        m_lastVideoFrame = QVideoFrame();
        // Closing the control ended its recording; its notice is not waited for.
        if (m_localRecordingStatus) {
            m_localRecordingStatus = false;
            emit localRecordingStatusChanged();
        }
        emit statusChanged();
        emit closed();
        if (m_videoSurface && m_videoSurface->isActive())
            m_videoSurface->stop();
        setPictureShown(false);
    } else {
        CLOG_DEBUG(kCorvaneMediaPlayerSessionTag, "close(), no mediaControl");
    }
}

// Moves an open control to another stream of the same camera. Service, device, channel and session
// ids are left as setCameraType() stored them. Without a control the request is logged and not
// remembered.
void CorvaneMediaPlayer::changeCameraStream(CorvaneMediaParam::StreamType streamType, QString profileId,
                                            qlonglong startTime, qlonglong endTime, int trackId, float speed,
                                            bool paused)
{
    CLOG_DEBUG(kCorvaneMediaPlayerSessionTag, "changeCameraStream(), streamType={}, before={}", static_cast<int>(streamType),
               static_cast<int>(m_mediaParam->streamType()));
    if (!m_mediaControl) {
        CLOG_INFO(kCorvaneMediaPlayerSessionTag, "changeCameraStream(), invalid media control");
        return;
    }
    // Stored ahead of the check below, so checkDualStream() works from the latest request even
    // when the stream itself stays.
    m_requestedStreamType = streamType;
    const auto resolved = resolveStreamType(streamType, m_itemProfile);
    // The resolved type is compared, not the requested one: if an automatic request resolves to
    // the PlaybackHigh already running on the same track, nothing is reopened. Times, speed,
    // profile and pause state take no part in the comparison.
    if (resolved == m_mediaParam->streamType() && trackId == m_mediaParam->trackId()) {
        CLOG_INFO(kCorvaneMediaPlayerSessionTag, "same stream type change request, do nothing!, {}/{},{}", static_cast<int>(streamType),
                  static_cast<int>(resolved), static_cast<int>(m_mediaParam->streamType()));
        return;
    }
    CorvaneMediaParam* p = m_mediaParam;
    p->setSourceType(CorvaneMediaParam::Camera);
    p->setStreamType(resolved);
    p->setProfileId(profileId);
    p->setStartTime(startTime);
    p->setEndTime(endTime);
    p->setTrackId(trackId);
    p->setSpeed(static_cast<double>(speed));
    p->paused = paused;
    // A new generation of the frame connection: a frame of the old stream
    // that is being handed over right now is not painted after the switch.
    disconnectSource();
    connectToSource();
    // Comes after the reconnect, so the first frame of the new stream is already posted under the
    // new generation.
    m_mediaControl->switchingOpen(p);
    updateSeekable();
}

// Resolves the last request again, since the result depends on m_itemProfile and may have changed
// since. A different result is stored and passed to the control.
void CorvaneMediaPlayer::checkDualStream()
{
    if (!m_mediaControl || m_mediaParam->sourceType() != CorvaneMediaParam::Camera)
        return;
    const auto resolved = resolveStreamType(m_requestedStreamType, m_itemProfile);
    const auto before = m_mediaParam->streamType();
    if (resolved != before) {
        m_mediaParam->setStreamType(resolved);
        // The return value decides only whether the change is logged; the parameters keep the new
        // type either way.
        if (m_mediaControl->changeStreamType(resolved))
            CLOG_DEBUG(kCorvaneMediaPlayerSessionTag, "checkDualStream(), change streamType, new:{}, before:{}", static_cast<int>(resolved),
                       static_cast<int>(before));
    } else if (resolved == CorvaneMediaParam::LiveAuto || resolved == CorvaneMediaParam::PlaybackAuto) {
        // A type that is still automatic after resolving leaves the choice of stream to the
        // control. A fixed type that did not change needs no action.
        if (m_mediaControl->checkDualStream())
            CLOG_DEBUG(kCorvaneMediaPlayerSessionTag, "checkDualStream(), change auto stream, streamType={}", static_cast<int>(resolved));
    }
}

// The password is kept even when no control is open; an open one gets it at once.
void CorvaneMediaPlayer::checkPassword(QString password)
{
    m_localResourcePassword = password;
    if (m_mediaControl)
        m_mediaControl->checkPassword(password);
}

} // namespace Corvane::Media
