/*
 * Takes encoded frames from the queue one at a time, decodes them on a worker thread and emits the
 * results, while other threads steer it through recorded requests. A request sets a flag and its
 * values under m_requestMutex and in most cases raises m_wake. The worker's loopTask calls step,
 * which applies pending requests first, then looks at the front of the queue and returns the time
 * at which it wants to run again. Video passes the live-edge check and, for buffered live streams,
 * the pacer before it is decoded; audio and metadata are handled as soon as they reach the front.
 * With an empty queue, step checks for video loss instead.
 */
#include "MediaSource/CoreServiceFrameSource.h"

#include "CoreLink/IMediaCoreLink.h"
#include "Decoder/AudioDecoder.h"
#include "Decoder/VideoDecoder.h"
#include "Decoder/VideoOutputParam.h"
#include "DecoderManager/DecodeMethod.h"
#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "Settings/QLocalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Corvane::Media {

namespace {
constexpr const char* kCoreServiceFrameSourceTag = "[CSFrameSource] ";
constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;
// Grace after a reset: checkVideoLoss turns ReadyToLoaded into Loading once more than this many
// milliseconds pass without a frame.
constexpr int64_t kReadyToLoadingMs = 500;
// How far a live stream's oldest queued video frame may trail its newest
// beyond the buffering time before the worker skips ahead: more than
// network jitter and a slow key frame add, little enough that a starved
// machine still shows what happens now.
constexpr int32_t kLiveEdgeSlackMsec = 300;

// Looks the logger up by name at each call and falls back to spdlog's default logger. The result
// is a raw pointer that does not keep the logger alive, so the logger must stay registered while
// the pointer is in use.
spdlog::logger* performLogger()
{
    if (auto logger = spdlog::get("perform"))
        return logger.get();
    return spdlog::default_logger_raw();
}

// Works as performLogger does, for the "stat" logger, with the same condition on the raw pointer.
spdlog::logger* statisticsLogger()
{
    if (auto logger = spdlog::get("stat"))
        return logger.get();
    return spdlog::default_logger_raw();
}
} // namespace

CoreServiceFrameSource::CoreServiceFrameSource(std::shared_ptr<MediaSourceFrameQueue> queue, bool isSequence,
                                               QObject* parent)
    : CoreServiceFrameSource(std::move(queue), isSequence, Services{}, parent)
{
}

// A null queue is replaced by a new one, so m_queue can be used without a check. Everything the
// worker touches has to be set up before start() at the end of the body, because the loop may run
// from that moment on.
CoreServiceFrameSource::CoreServiceFrameSource(std::shared_ptr<MediaSourceFrameQueue> queue, bool isSequence,
                                               Services services, QObject* parent)
    : FrameSourceBase(parent)
    , m_queue(queue ? std::move(queue) : std::make_shared<MediaSourceFrameQueue>())
    , m_services(std::move(services))
    , m_isSequence(isSequence)
{
    // The clock and the talk service get defaults here; the link may stay null, so its users have
    // to test it.
    if (!m_services.clock)
        m_services.clock = IMediaClock::steady();
    if (!m_services.talk)
        m_services.talk = ITalkChannels::microphone();
    m_videoDecoder = new VideoDecoder(nullptr, false, m_isSequence, m_services.decoderManager, nullptr);
    m_audioDecoder = new AudioDecoder(nullptr);
    // Not fed by handleVideoFrame; it is handed to outputLastOriginalVideoImage together with the
    // main decoder.
    m_auxVideoDecoder = new VideoDecoder(nullptr, true, true, m_services.decoderManager, nullptr);
    // Both times begin at the present, so the first tick gap and the first statistics period are
    // not measured from zero.
    m_periodStartNs = m_services.clock->nowNs();
    m_lastStepNs = m_periodStartNs;
    // A frame entering an empty queue wakes the worker; a frame behind
    // others needs no wake-up, the worker comes back for it by itself.
    m_queue->setWakeHandler([this] { m_wake.raise(); });
    CLOG_DEBUG(kCoreServiceFrameSourceTag, "CoreServiceFrameSource() THREAD START. bufferingMsec={}", m_bufferingUsec / 1000);
    start();
}

// The order matters. The wake handler captures this and the queue is shared, so the handler goes
// first. m_stopping is set before the wake-up, so that a worker roused by it sees the flag and
// does not wait again. Worker state and the decoders may be touched only after stop(), when the
// loop no longer uses them.
CoreServiceFrameSource::~CoreServiceFrameSource()
{
    m_queue->setWakeHandler({});
    m_stopping = true;
    m_wake.raise();
    stop();
    // Talk must not outlive the stream even when the source goes before its
    // worker's close could ask for it.
    if (m_services.talk && !m_channel.deviceID.empty()
        && m_services.talk->isTalking(m_channel.deviceID, m_channel.channelID))
        sendTalkOff();
    deletePtzPresets();
    m_keyFrameGroup.clear();
    CLOG_DEBUG(kCoreServiceFrameSourceTag, "~CoreServiceFrameSource() THREAD END");
    delete m_auxVideoDecoder;
    delete m_audioDecoder;
    delete m_videoDecoder;
}

// --- requests ---------------------------------------------------------------

void CoreServiceFrameSource::raiseRequest()
{
    // Callers release m_requestMutex before this, so the woken worker does not run straight into a
    // lock that is still held.
    m_wake.raise();
}

// The values stay -1 when there is no link or no settings object; openNow then keeps the buffering
// and time-out it already has. Settings are clamped to 0 or more, so a negative setting cannot be
// mistaken for "not available".
void CoreServiceFrameSource::open()
{
    // The settings live on the GUI thread: read them here, apply them in the
    // worker.
    int buffering = -1, liveTimeout = -1, playTimeout = -1;
    if (m_services.link) {
        if (QPointer<QLocalSettings> settings = m_services.link->Settings()) {
            buffering = std::max(0, settings->liveBufferLength());
            liveTimeout = std::max(0, settings->liveVideoLossTimeout());
            playTimeout = std::max(0, settings->playVideoLossTimeout());
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqOpen = true;
        // Cancels a close that is still pending. Nothing is lost by that, because openNow closes a
        // stream that is still open before it starts the new one.
        m_reqClose = false;
        m_statusAtOpen = status();
        m_requestedBufferingMsec = buffering;
        m_requestedLiveTimeoutMsec = liveTimeout;
        m_requestedPlayTimeoutMsec = playTimeout;
    }
    raiseRequest();
}

void CoreServiceFrameSource::close()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        // A pending m_reqOpen is left standing. As open() clears m_reqClose, finding both flags
        // set means that the close came last, and processRequests then drops the open.
        m_reqClose = true;
    }
    raiseRequest();
}

// The published speed is left as it is; the worker's m_appliedSpeed becomes 0, which is how a
// pause is recognised later on.
void CoreServiceFrameSource::pause()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqPause = true;
    }
    raiseRequest();
}

// The speed takes two ways: setSpeedValue publishes it at once on the calling thread, while the
// worker applies its copy at its next step.
void CoreServiceFrameSource::play(float speed)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqPlay = true;
        m_requestedSpeed = speed;
    }
    setSpeedValue(speed);
    raiseRequest();
}

// Carries no position: the worker flushes its decoders and restarts the wait for a frame.
void CoreServiceFrameSource::seek()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqSeek = true;
    }
    raiseRequest();
}

void CoreServiceFrameSource::setSpeed(float speed)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqSetSpeed = true;
        m_requestedSpeed = speed;
    }
    setSpeedValue(speed);
    raiseRequest();
}

void CoreServiceFrameSource::step(bool /*isForward: the device steps; the source only resets*/)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqStep = true;
    }
    raiseRequest();
}

void CoreServiceFrameSource::sleep(bool isOn)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqSleep = true;
        m_requestedSleep = isOn;
    }
    raiseRequest();
}

// Playback needs both the channel's capability and the user's right, which comes from the core
// link if there is one and otherwise from the copy given to setUserPermission. Without them
// playWait is forced to false, and the worker then leaves the status alone. A stopped playback is
// stored as speed 0, so isPlay=false with speed 2 gives 0.
void CoreServiceFrameSource::updatePlaybackStatus(bool isPlay, float speed, bool playWait)
{
    bool mayPlay = supportPlayback();
    if (mayPlay)
        mayPlay = m_services.link ? m_services.link->GetUserPermission().playback : m_permission.playback;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqPlaybackStatus = true;
        m_requestedSpeed = isPlay ? speed : 0.0f;
        m_playWait = playWait && mayPlay;
    }
    raiseRequest();
}

// Served even while the source is closed or sleeping, since step processes requests before it
// tests for either.
void CoreServiceFrameSource::requestLastVideoFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqLastVideoFrame = true;
    }
    raiseRequest();
}

void CoreServiceFrameSource::requestLastOriginalVideoImage()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqLastOriginalImage = true;
    }
    raiseRequest();
}

void CoreServiceFrameSource::setOutputSize(QSize size)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_requestedOutputSize = size;
    // Applied with the next frame; no wake-up needed.
}

void CoreServiceFrameSource::setKeepOriginalSize(bool keep)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_requestedKeepOriginal = keep;
}

void CoreServiceFrameSource::setOutputFormat(int format)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_requestedOutputFormat = format;
    // The flag leaves the decoder's own format in place until a format has been asked for; without
    // it the initial 0 would be applied at the first step.
    m_reqOutputFormat = true;
    // Applied with the next frame, as the output size.
}

// --- setters of the control -------------------------------------------------

void CoreServiceFrameSource::setStreamType(int deviceStreamType)
{
    // Atomic because the worker reads it in openNow. Live or recorded is decided there, so a
    // change takes effect with the next open.
    m_deviceStreamType = deviceStreamType;
}

void CoreServiceFrameSource::setDeviceId(const std::string& deviceId)
{
    // The plain member belongs to the GUI thread and needs no lock; the m_worker copy is the one
    // the worker logs with, so it is written under the mutex. The channel id and MAC address below
    // follow the same pattern.
    m_deviceId = deviceId;
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_workerDeviceId = deviceId;
}

void CoreServiceFrameSource::setChannelId(const std::string& channelId)
{
    m_channelId = channelId;
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_workerChannelId = channelId;
}

void CoreServiceFrameSource::setMacAddress(const std::string& macAddress)
{
    m_macAddress = macAddress;
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_workerMacAddress = macAddress;
}

void CoreServiceFrameSource::setUserPermission(const UserPermission& permission)
{
    m_permission = permission;
    setPermissionPlayback(permission.playback);
    setPermissionLocalRecording(permission.captureLocalRecording);
    setPermissionPtzControl(permission.ptzControl);
    setPermissionAudioIn(permission.audio);
    setPermissionMic(permission.mic);
}

// Keeps the whole channel for the talk calls and publishes its capabilities one by one. The worker
// must not read m_channel, which has no lock; it gets its own copy of the name at the end.
void CoreServiceFrameSource::updateChannel(const Core::DeviceChannel& channel)
{
    m_channel = channel;
    CLOG_DEBUG(kCoreServiceFrameSourceTag, "CoreServiceFrameSource::updateChannel -{} - audioOut:{} supportLive={} supportPlayback={}",
               channel.channelID, channel.supportAudioOut, channel.supportLive, channel.supportPlayback);
    setMediaName(QString::fromStdString(channel.name));
    setSupportDualStreamPlayback(channel.supportDualTrackRecording);
    // Two streams exist only if the high and low profiles differ; a channel naming the same
    // profile for both has one.
    setSupportDualStreamLive(channel.highProfileID != channel.lowProfileID);
    // ptzEnable alone is enough for pan/tilt and both zoom capabilities, even if the specific
    // flags are off.
    setSupportPanTilt(channel.supportPanTilt || channel.ptzEnable);
    setSupportZoom(channel.supportZoom || channel.ptzEnable);
    setSupportZoom1x(channel.supportZoom || channel.ptzEnable);
    setSupportAreaZoom(channel.supportAreaZoom);
    setSupportPreset(channel.supportPreset);
    setSupportSwing(channel.supportSwing);
    setSupportGroup(channel.supportGroup);
    setSupportTour(channel.supportTour);
    setSupportTrace(channel.supportTrace);
    setSupportPtzHome(channel.supportPreset);
    setSupportSimpleFocus(channel.supportSimpleFocus);
    setSupportAutoFocus(channel.supportAutoFocus);
    setSupportResetFocus(channel.supportResetFocus);
    setSupportDefog(channel.supportDefog);
    setSupportFocus(channel.supportFocus);
    setSupportIris(channel.supportIris);
    setSupportLive(channel.supportLive);
    setSupportPlayback(channel.supportPlayback);
    setSupportBackup(channel.supportBackup);
    setEnablePtz(channel.ptzEnable);
    // Talk is heard through the device's audio output, so the microphone capability follows
    // supportAudioOut.
    setSupportMic(channel.supportAudioOut);
    setSupportSmartSearch(channel.supportSmartSearch);
    setSupportSmartSearchFilter(channel.supportSmartSearchFilter);
    setSupportFisheyeDewarp(channel.fisheyeEnable);
    if (channel.fisheyeEnable) {
        setFisheyeLensType(QString::fromStdString(channel.fisheyeLensType));
        // A mount outside 0 to 2 is ignored and the previous location stays.
        if (channel.fisheyeMount >= 0 && channel.fisheyeMount <= 2)
            setFisheyeLocation(channel.fisheyeMount);
        setFisheyeRollAngle(channel.fisheyeRollAngle);
    }
    // Emitted for channels without fisheye too, so listeners also learn that it was switched off.
    emit fisheyeParamChanged();
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_workerName = mediaNameUtf8();
    // No wake-up follows; the worker takes the name over at its next step.
    m_nameChanged = true;
}

// --- worker -----------------------------------------------------------------

void CoreServiceFrameSource::loopTask()
{
    if (m_stopping.load()) {
        std::this_thread::yield(); // stop() is about to end the loop
        return;
    }
    IMediaClock& clock = *m_services.clock;
    // One pass does one step. A result of now means there may be more to do, so the loop comes
    // round without waiting; a later time is slept towards until m_wake cuts the wait short.
    // m_stopping is tested again so that a stop requested during the step does not end in a long
    // sleep.
    const int64_t now = clock.nowNs();
    const int64_t next = step(now);
    if (next > now && !m_stopping.load())
        clock.waitUntil(m_wake, next);
}

// Returns now after it has taken something from the queue, and otherwise the earliest time at
// which anything can change.
int64_t CoreServiceFrameSource::step(int64_t now)
{
    // Tells the pacer how long ago the previous step began, waiting included, in microseconds:
    // 5,000,000 ns become 5000. It has to come before handleVideoFrame consults the pacer.
    m_pacer.setTickGapUsec((now - m_lastStepNs) / 1000);
    m_lastStepNs = now;
    processRequests(now);
    // Tested after the requests, as otherwise an open or a wake from sleep could not get through.
    // Frames stay in the queue meanwhile.
    if (m_sleeping || m_isClosed.load())
        return IMediaClock::kNoDeadline; // only a request wakes a closed or sleeping source

    updateStatistics(now);
    // Computed after updateStatistics, which may just have begun a new period, so this time lies
    // ahead of now.
    const int64_t nextSecond = m_periodStartNs + kNsPerSecond;

    std::shared_ptr<MediaSourceFrameBase> frame;
    // The frame is only looked at, not removed, because a video frame that is not due yet has to
    // stay in front.
    if (!m_queue->front(frame))
        return std::min(nextSecond, checkVideoLoss(now));
    // An empty entry is removed, or it would block the queue for good.
    if (!frame) {
        m_queue->popFront();
        return now;
    }
    switch (static_cast<MediaType>(frame->getMediaType())) {
    case MediaType::Video:
        if (auto video = std::dynamic_pointer_cast<VideoSourceFrame>(frame)) {
            int64_t due = IMediaClock::kNoDeadline;
            if (handleVideoFrame(now, video, &due))
                return now;
            // At least one nanosecond ahead, so that loopTask reaches its wait even if the due
            // time has already passed, rather than spinning on the same frame.
            return std::min(nextSecond, std::max(due, now + 1));
        }
        // An entry marked as video that is not a VideoSourceFrame goes on to the removal below.
        break;
    // Audio has no pacing of its own, but since only the front is examined, audio queued behind a
    // video frame that is not due waits along with it.
    case MediaType::Audio:
        m_queue->popFront();
        if (auto audio = std::dynamic_pointer_cast<AudioSourceFrame>(frame))
            handleAudioFrame(audio);
        return now;
    case MediaType::Metadata:
        m_queue->popFront();
        handleMetaFrame(frame);
        return now;
    default: break;
    }
    m_queue->popFront(); // other frame types are not for a device source
    return now;
}

// Holds m_requestMutex to the end, so that a group of requests is taken over as a whole. The mutex
// is not recursive: openNow, closeNow and whatever else is called from here must not lock it
// again.
void CoreServiceFrameSource::processRequests(int64_t now)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    if (m_nameChanged) {
        // The decoder and the pacer log with the name; both belong to this thread.
        m_nameChanged = false;
        m_pacer.setName(m_workerName);
        m_videoDecoder->mediaName = m_workerName;
    }
    const bool audioRequested = enableAudioOut();
    if (audioRequested != m_audioEnabled) {
        CLOG_DEBUG(kCoreServiceFrameSourceTag, "Audio Enable Status Changed, Name={}, before={}, now={}", m_workerName, m_audioEnabled,
                   audioRequested);
        m_audioEnabled = audioRequested;
    }
    if (m_requestedOutputSize != m_outputSize) {
        CLOG_DEBUG(kCoreServiceFrameSourceTag, "Video Output Status Changed, Name={}, before={}x{}, now={}x{}", m_workerName,
                   m_outputSize.width(), m_outputSize.height(), m_requestedOutputSize.width(),
                   m_requestedOutputSize.height());
        m_outputSize = m_requestedOutputSize;
    }
    // Has no request flag; the latest value is simply copied at each step.
    m_keepOriginal = m_requestedKeepOriginal;
    if (m_reqOutputFormat) {
        m_reqOutputFormat = false;
        m_videoDecoder->outParam.format = static_cast<VideoOutputFormat>(m_requestedOutputFormat);
    }

    if (m_reqOpen && m_reqClose) {
        // Closed again before the worker came to it (a refused open): the
        // open never happened, and the status the control set for the
        // failure must not turn back into Loading.
        m_reqOpen = false;
    }
    if (m_reqOpen) {
        m_reqOpen = false;
        openNow(now);
    }
    if (m_reqClose) {
        m_reqClose = false;
        closeNow();
    }

    // reset means that frames from before the request no longer count: the decoders are flushed
    // and the loss timer restarts. keepStatus leaves the visible status alone, as for pause and
    // step, where the player should not fall back to waiting.
    bool reset = false;
    bool keepStatus = false;
    if (m_reqSetSpeed) {
        m_reqSetSpeed = false;
        m_appliedSpeed = m_requestedSpeed;
        reset = true;
    }
    if (m_reqSeek) {
        m_reqSeek = false;
        reset = true;
    }
    if (m_reqPause) {
        m_reqPause = false;
        // Speed 0 together with the status Loaded keeps checkVideoLoss from reporting a paused
        // stream as lost.
        m_appliedSpeed = 0.0f;
        reset = keepStatus = true;
    }
    if (m_reqPlay) {
        m_reqPlay = false;
        m_appliedSpeed = m_requestedSpeed;
        reset = true;
    }
    if (m_reqStep) {
        m_reqStep = false;
        reset = keepStatus = true;
    }
    if (m_reqPlaybackStatus) {
        m_reqPlaybackStatus = false;
        m_appliedSpeed = m_requestedSpeed;
        reset = true;
        if (!m_playWait)
            keepStatus = true;
    }
    if (m_reqSleep) {
        m_reqSleep = false;
        m_sleeping = m_requestedSleep;
    }
    if (reset) {
        m_videoDecoder->flush();
        m_audioDecoder->flush();
        m_auxVideoDecoder->flush();
        // Waiting for the first frame after the reset; the player hears of it
        // only if that takes longer than half a second.
        if (!keepStatus)
            setStatusQuietly(ReadyToLoaded);
        m_waitMsec = m_playTimeoutMsec;
        // Without this, time spent paused would count as silence: after a pause of 10 s and with a
        // time-out of 3000 ms, the first check after play would report a loss.
        m_lastFrameNs = now;
    }
    if (m_reqLastVideoFrame) {
        m_reqLastVideoFrame = false;
        CLOG_DEBUG(kCoreServiceFrameSourceTag, "Last Video Frame requested!");
        outputLastVideoFrame();
    }
    if (m_reqLastOriginalImage) {
        m_reqLastOriginalImage = false;
        outputLastOriginalVideoImage(m_videoDecoder, m_auxVideoDecoder, m_lastDecodeMethod, m_outputSize);
    }
}

// Runs inside processRequests with the mutex held, which is why the m_requested values can be read
// directly. The buffering time has to be settled before the pacer is reset with it.
void CoreServiceFrameSource::openNow(int64_t now)
{
    CLOG_DEBUG(kCoreServiceFrameSourceTag, "_open(), name={}, isClosed={}", m_workerName, m_isClosed.load());
    if (!m_isClosed.load())
        closeNow();
    m_isClosed = false;
    const int type = m_deviceStreamType.load();
    // Types 1 and 2 are live; other values are treated as recorded. Pacing, the choice of loss
    // time-out and the skip to the live edge depend on this.
    m_isLive = type == 1 || type == 2;
    m_streamTypeLabel = m_isLive ? "라이브" : "녹화";
    // Negative means that open() found no settings, and the earlier values stay. Otherwise
    // milliseconds become microseconds: 300 gives 300000.
    if (m_requestedBufferingMsec >= 0) {
        m_bufferingUsec = static_cast<int64_t>(m_requestedBufferingMsec) * 1000;
        m_playTimeoutMsec = m_isLive ? m_requestedLiveTimeoutMsec : m_requestedPlayTimeoutMsec;
    }
    m_bufferingEnabled = m_isLive && m_bufferingUsec > 0;
    m_pacer.reset(m_bufferingUsec);
    m_pendingPicture.reset();
    resetStatistics(now);
    // The first frame is given 5000 ms; updateVideoInfo switches to the normal time-out once it
    // has arrived.
    m_waitMsec = kFirstFrameWaitMsec;
    // Loading, unless the control has given the status another value since
    // it asked for the open (a refused open it reported meanwhile).
    replaceStatus(m_statusAtOpen, Loading);
    m_lastFrameNs = now;
    CLOG_DEBUG(kCoreServiceFrameSourceTag, "_open() finished, name={}, isLive={}, bufferingUsec={}, playTimeoutMsec={}", m_workerName,
               m_isLive, m_bufferingUsec, m_playTimeoutMsec);
}

// Releases the decoders and clears per-stream state. The status and the queued frames are left as
// they are. m_channel belongs to the GUI thread, so the talk check is posted there rather than
// made here.
void CoreServiceFrameSource::closeNow()
{
    CLOG_DEBUG(kCoreServiceFrameSourceTag, "_close(), name={}", m_workerName);
    m_videoDecoder->release();
    m_audioDecoder->release();
    m_auxVideoDecoder->release();
    CLOG_DEBUG(kCoreServiceFrameSourceTag, "CoreServiceFrameSource::_close() devId={} channelId={}", m_workerDeviceId, m_workerChannelId);
    // Talk must not outlive the stream. The request goes to the core from the
    // GUI thread, and is dropped if the source is gone by then (its
    // destructor switches talk off itself).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_services.talk && !m_channel.deviceID.empty()
                && m_services.talk->isTalking(m_channel.deviceID, m_channel.channelID)) {
                CLOG_DEBUG(kCoreServiceFrameSourceTag, "_close(), talking to this channel: switching talk off, name={}", mediaNameUtf8());
                deviceTalk(false);
            }
        },
        Qt::QueuedConnection);
    m_keyFrameGroup.clear();
    // The period start of 0 is not used for a calculation: step skips statistics while closed, and
    // openNow sets a real start.
    resetStatistics(0);
    m_pacer.reset(m_bufferingUsec);
    m_pendingPicture.reset();
    m_isClosed = true;
}

void CoreServiceFrameSource::resetStatistics(int64_t now)
{
    m_periodFrames = 0;
    m_periodBytes = 0;
    m_periodStartNs = now;
}

// Publishes rates once at least a full second has passed, divided by the time that really went by:
// 30 frames and 500000 bytes in 1250 ms give 24 fps and 3200 kbps. A second without frames
// publishes 0, so the display does not stay at an old rate.
void CoreServiceFrameSource::updateStatistics(int64_t now)
{
    const int64_t elapsedMs = (now - m_periodStartNs) / kNsPerMs;
    if (elapsedMs < 1000)
        return;
    const float tick = static_cast<float>(elapsedMs) / 1000.0f;
    const float fps = static_cast<float>(m_periodFrames) / tick;
    const float kbps = static_cast<float>(m_periodBytes) / tick * 8.0f / 1000.0f;
    const int buffering = static_cast<int>(m_queue->size());
    {
        auto* stat = statisticsLogger();
        if (stat && stat->should_log(spdlog::level::debug))
            stat->debug("Device Frame Stat::name={}, tick={:.2f}, fps={:.2f}, kbps={:.2f}, frames={}, bytes={}, "
                        "bufferingCount={}",
                        m_workerName, tick, fps, kbps, m_periodFrames, m_periodBytes, buffering);
        auto* perform = performLogger();
        if (perform && perform->should_log(spdlog::level::debug)) {
            // The device, MAC and channel ids are written by the setters under this mutex. It can
            // be taken here because processRequests has already released it.
            std::lock_guard<std::mutex> lock(m_requestMutex);
            perform->debug("Type: FPS(개별채널), FPS: {:.2f}, RefKey: {}, MACAddress: {}, ChannelID: {}, CameraName: "
                           "{}, StreamType: {}",
                           fps, m_workerDeviceId, m_workerMacAddress, m_workerChannelId, m_workerName,
                           m_streamTypeLabel);
        }
    }
    setVideoFps(fps);
    setVideoKbps(kbps);
    if (m_isLive)
        setVideoBufferingCount(buffering);
    resetStatistics(now);
}

// Called only when the queue is empty. Returns when the next check makes sense, or kNoDeadline if
// the status is not one that waits for frames.
int64_t CoreServiceFrameSource::checkVideoLoss(int64_t now)
{
    const int current = status();
    if (current != Loading && current != Loaded && current != ReadyToLoaded)
        return IMediaClock::kNoDeadline;
    if (current == Loaded && m_appliedSpeed == 0.0f)
        return IMediaClock::kNoDeadline; // paused: silence is expected
    int64_t elapsed = (now - m_lastFrameNs) / kNsPerMs;
    // The elapsed time is in whole milliseconds and must exceed 500, so the next check is set for
    // 501 ms after the last frame.
    if (current == ReadyToLoaded) {
        if (elapsed <= kReadyToLoadingMs)
            return m_lastFrameNs + (kReadyToLoadingMs + 1) * kNsPerMs;
        setStatus(Loading);
        // The full wait starts here. At normal speed with a time-out of 3000 ms, silence after a
        // reset is reported about 3.5 s later: 501 ms of grace, then 3001 ms.
        m_lastFrameNs = now;
    }
    // Read again because the control may have given the status another value in the meantime.
    if (status() != Loading && status() != Loaded)
        return IMediaClock::kNoDeadline;
    const float speed = std::abs(m_appliedSpeed);
    const bool slow = speed > 0.0f && speed < 1.0f;
    // Slow play delivers frames further apart, so elapsed time is scaled by the speed: 4000 ms at
    // 0.5 count as 2000 and stay below a time-out of 3000. The absolute value covers slow reverse
    // play.
    if (slow)
        elapsed = std::abs(static_cast<int64_t>(static_cast<float>(elapsed) * m_appliedSpeed));
    if (elapsed > m_waitMsec) {
        CLOG_DEBUG(kCoreServiceFrameSourceTag, "checkVideoLoss(), VIDEO LOSS, elapsedMsec={}, waitMsec={}, mediaName={}", elapsed,
                   m_waitMsec, m_workerName);
        // The failed status makes later checks return at the top, so the signal comes once per
        // loss. A frame that arrives later sets Loaded again in updateVideoInfo.
        setStatus(Failed_Timedout);
        emit videoLossTriggered();
        return IMediaClock::kNoDeadline;
    }
    // The next time the check can succeed; slow play stretches the wait.
    int64_t waitNs = (static_cast<int64_t>(m_waitMsec) + 1) * kNsPerMs;
    // Matches the scaling above: at speed 0.5 a wait of 3001 ms becomes 6002 ms, which counts as
    // 3001 and exceeds 3000.
    if (slow)
        waitNs = static_cast<int64_t>(static_cast<double>(waitNs) / speed);
    // At least a millisecond ahead, so that rounding cannot produce a deadline in the past and a
    // busy loop.
    return std::max(m_lastFrameNs + waitNs, now + kNsPerMs);
}

// Returns true when the queue has moved on, whether by decoding or by dropping. On false the frame
// is still in front and dueNs may hold the time to come back.
bool CoreServiceFrameSource::handleVideoFrame(int64_t now, const std::shared_ptr<VideoSourceFrame>& frame,
                                              int64_t* dueNs)
{
    if (m_isLive && skipToLiveEdge(*frame))
        return true;
    const size_t queued = m_queue->videoCount();
    // Applies to recorded key frames when paused (0), in reverse (below 0) or at 4x and faster; at
    // 1x or 2x it is false.
    const bool lowDelay = !m_isLive && frame->frameType == static_cast<int32_t>(VideoFrameType::KeyFrame)
        && (m_appliedSpeed <= 0.0f || m_appliedSpeed >= 4.0f);
    // Recorded video and live video without a buffer are due at once; with a buffer the pacer
    // decides.
    bool due = lowDelay ? true : !(m_isLive && m_bufferingUsec != 0);
    if (m_bufferingEnabled)
        due = m_pacer.isDue(frame->rtpTimestampMsec, queued, now, dueNs);
    if (!due)
        return false;

    // With buffering, decoding runs one frame ahead, so decoding time does not delay the display.
    // If A is due at 0 ms and B at 40 ms, A is decoded at 0 and held, then shown at 40 just before
    // B is decoded.
    if (m_bufferingEnabled && m_pendingPicture)
        outputVideoFrame(m_pendingPicture);
    m_pendingPicture.reset();
    m_queue->popFront();
    // Comes before decoding, so a frame that fails to decode still counts in the statistics and
    // restarts the loss timer.
    updateVideoInfo(*frame, now, m_videoDecoder->method());

    std::string error;
    const int result = m_videoDecoder->decodeStart(frame, m_pendingPicture, m_keepOriginal, m_outputSize.width(),
                                                   m_outputSize.height(), lowDelay, error);
    const bool keyFrame = frame->frameType == static_cast<int32_t>(VideoFrameType::KeyFrame);
    m_decodeLog.note(now, result, m_videoDecoder->lastSkip(), keyFrame, m_workerName, error);
    if (result != DecodeSuccess) {
        m_pendingPicture.reset();
    } else if (m_pendingPicture && !m_bufferingEnabled) {
        // Without a buffer there is no later due time to wait for, so the picture goes out
        // immediately.
        outputVideoFrame(m_pendingPicture);
        m_pendingPicture.reset();
    }
    keepForOriginalImage(frame, m_lastDecodeMethod, m_videoDecoder->skipsLoopFilter());
    return true;
}

bool CoreServiceFrameSource::skipToLiveEdge(const VideoSourceFrame& front)
{
    const auto newest = std::dynamic_pointer_cast<VideoSourceFrame>(m_queue->newestVideo());
    if (!newest)
        return false;
    // RTP time wraps at 32 bits; a newest frame "before" the front is a jump
    // of the device's clock, which pacing handles, not lateness.
    const auto behindMsec = static_cast<int32_t>(newest->rtpTimestampMsec - front.rtpTimestampMsec);
    // With 200 ms of buffering the limit is 500 ms: 500 behind is still accepted, 501 is not. A
    // negative distance never exceeds it.
    if (behindMsec <= m_bufferingUsec / 1000 + kLiveEdgeSlackMsec)
        return false;
    // Decoding can only resume at a key frame; until one is queued the
    // backlog is worked through.
    const size_t dropped = m_queue->dropBeforeNewestKeyFrame();
    // Has to return false when nothing was dropped: true would make step look at the same front
    // frame again at once, without end.
    if (dropped == 0)
        return false;
    CLOG_DEBUG(kCoreServiceFrameSourceTag, "behind the live edge by {} ms, name={}, dropped {} frames up to the newest key frame",
               behindMsec, m_workerName, dropped);
    // Pictures of the skipped stretch still inside the decoder are as late.
    m_videoDecoder->flush();
    m_pendingPicture.reset();
    m_pacer.reset(m_bufferingUsec); // the buffer fills again from the key frame
    return true;
}

void CoreServiceFrameSource::updateVideoInfo(const VideoSourceFrame& frame, int64_t now, int method)
{
    if (frame.width != videoSize().width() || frame.height != videoSize().height()) {
        CLOG_DEBUG(kCoreServiceFrameSourceTag, "Resolution changed, Name={}, {}x{}", m_workerName, frame.width, frame.height);
        setVideoSize(QSize(frame.width, frame.height));
    }
    // The label is built from codec and decode method, so a change in either renews it. Both start
    // at -1, a value that makes the first frame publish one.
    if (frame.videoCodec != m_lastVideoCodec || method != m_lastDecodeMethod) {
        m_lastVideoCodec = frame.videoCodec;
        m_lastDecodeMethod = method;
        setVideoCodec(videoCodecLabel(frame.videoCodec, method));
    }
    ++m_periodFrames;
    m_periodBytes += frame.dataSize;
    m_lastFrameNs = now;
    // The first frame after a wait ends it and replaces the longer first-frame allowance with the
    // normal time-out.
    if (status() != Loaded) {
        setStatus(Loaded);
        m_waitMsec = m_playTimeoutMsec;
    }
}

// The codec name is published before the mute and speed test, so it is known even while nothing is
// played.
void CoreServiceFrameSource::handleAudioFrame(const std::shared_ptr<AudioSourceFrame>& frame)
{
    if (frame->audioCodec != m_lastAudioCodec) {
        m_lastAudioCodec = frame->audioCodec;
        setAudioCodec(audioCodecName(frame->audioCodec));
    }
    // Sound is decoded at exactly normal speed only; at other speeds, in reverse or paused the
    // frame is dropped.
    if (!m_audioEnabled || m_appliedSpeed != 1.0f)
        return;
    std::shared_ptr<AudioOutputFrame> output;
    // Success (0) can still come without output, hence the second test.
    if (m_audioDecoder->decodeStart(frame, output) == 0 && output) {
        output->sourceId = sourceId();
        emit newAudioFrame(output);
    }
}

void CoreServiceFrameSource::handleMetaFrame(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    const char* bytes = reinterpret_cast<const char*>(frame->data.get());
    const size_t size = bytes ? frame->dataSize : 0;
    // The text ends at the first zero byte, or at dataSize if there is none, so the read stays
    // within the frame. A 10-byte payload of "abc" and zeros yields "abc" with a reported size of
    // 10; missing data yields an empty text and size 0.
    const size_t length = size ? strnlen(bytes, size) : 0;
    emit newMetaFrame(std::make_shared<MetaFrame>(std::string(bytes ? bytes : "", length),
                                                  static_cast<int64_t>(size)));
}

} // namespace Corvane::Media
