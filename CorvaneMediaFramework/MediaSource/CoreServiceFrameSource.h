#pragma once

#include "MediaSource/DecodeFailureLog.h"
#include "MediaSource/FrameSourceBase.h"
#include "MediaSource/LiveJitterPacer.h"
#include "MediaSource/MediaClock.h"
#include "MediaSource/TalkChannels.h"
#include "Runnable/MediaRunnable.h"

#include <Define/UserPermission.h>
#include <Records/DeviceChannel.h>

#include <QSize>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Corvane::Media {

class AudioDecoder;
class DecoderManager;
class IMediaCoreLink;
class MediaSourceFrameQueue;
class VideoDecoder;
struct MediaSourceFrameBase;
struct VideoSourceFrame;
struct AudioSourceFrame;

// The frame source of a device stream (live, playback or backup of a camera
// or recorder channel). Its control pushes the stream's encoded frames into
// the shared queue; the worker takes them out, holds live video in a jitter
// buffer of LiveBufferLength ms, decodes video and audio, hands the pictures
// to the player, keeps once-a-second statistics and reports video loss. It
// also carries the channel's capabilities and the user's rights, and sends
// the player's PTZ, focus and talk requests to the core.
//
// Threads: requests come from any thread and are applied by the worker at
// the start of its next step; setters, device operations and replies run on
// the GUI thread. The worker sleeps until its next deadline (a frame falling
// due, the statistics second, a video-loss time-out) or until a frame enters
// an empty queue or a request arrives; it does not poll.
//
// Late live video is dropped, not shown late: when the oldest queued video
// frame trails the newest by more than the buffering time plus 300 ms (a
// starved machine, a source woken from sleep), the worker drops what
// precedes the newest queued key frame and goes on from there.
//
// Refused device requests: a PTZ, focus or talk request is sent only when
// the user's copied rights (setUserPermission) hold the right and the
// channel the capability (updateChannel). Otherwise nothing is sent and the
// source answers with deviceRequestRefused(operation, code), code being
// ErrorCode::PermissionDenied (12) for a missing right and
// ErrorCode::NotSupportDevice (6) for a missing capability; an operation
// that has a reply handler runs it with that code (logged, values kept), and
// a refused talk also answers deviceTalkResult(on, false, kTalkRefused).
// Switching talk off is never refused, so talk cannot outlive its right.
class CoreServiceFrameSource : public FrameSourceBase,
                               public MediaRunnable,
                               public std::enable_shared_from_this<CoreServiceFrameSource>
{
    Q_OBJECT
public:
    // deviceTalkResult's error codes: 0 success, 1 the device refused, 2 the
    // microphone could not serve the channel, 3 refused here (right or
    // capability missing; nothing was sent).
    static constexpr int kTalkDeviceRefused = 1;
    static constexpr int kTalkMicrophoneFailed = 2;
    static constexpr int kTalkRefused = 3;

    static constexpr int kFirstFrameWaitMsec = 5000;
    static constexpr int kDefaultPlayTimeoutMsec = 3000;

    // What the source uses besides its queue; every member may be left empty.
    struct Services
    {
        IMediaCoreLink* link = nullptr;                  // null: no core (no settings, no device requests)
        std::shared_ptr<IMediaClock> clock;              // empty: the monotonic clock
        std::shared_ptr<ITalkChannels> talk;             // empty: the process's microphone
        DecoderManager* decoderManager = nullptr;        // null: the process-wide manager
    };

    CoreServiceFrameSource(std::shared_ptr<MediaSourceFrameQueue> queue, bool isSequence, QObject* parent = nullptr);
    CoreServiceFrameSource(std::shared_ptr<MediaSourceFrameQueue> queue, bool isSequence, Services services,
                           QObject* parent = nullptr);
    ~CoreServiceFrameSource() override;

    // --- requests (any thread; applied by the worker) ---------------------
    // open reads the local settings (buffering, loss time-outs), so call it
    // on the GUI thread.
    void open();
    void close();
    void pause();
    void play(float speed);
    void seek();
    void setSpeed(float speed);
    void step(bool isForward);
    void sleep(bool isOn);
    void updatePlaybackStatus(bool isPlay, float speed, bool playWait) override;
    void requestLastVideoFrame() override;
    void requestLastOriginalVideoImage() override;
    void setOutputSize(QSize size) override;
    void setKeepOriginalSize(bool keep) override;
    // The pixel format pictures are decoded into (a VideoOutputFormat): a
    // surface that draws RGB only, as the software renderer's, asks for it.
    void setOutputFormat(int format) override;

    // --- set by the control before open (GUI thread) ----------------------
    // The device-side stream type (MediaStreamType: LiveHigh 1, LiveLow 2 ...).
    void setStreamType(int deviceStreamType);
    int deviceStreamType() const { return m_deviceStreamType.load(); }
    void updateChannel(const Core::DeviceChannel& channel);
    void setUserPermission(const UserPermission& permission);
    void setDeviceId(const std::string& deviceId);
    void setChannelId(const std::string& channelId);
    void setMacAddress(const std::string& macAddress);

    bool isClosed() const { return m_isClosed.load(); }
    const std::shared_ptr<MediaSourceFrameQueue>& frameQueue() const { return m_queue; }

    // --- device operations (GUI thread) -----------------------------------
    void devicePtzContinuous(int pan, int tilt, int zoom) override;
    void devicePtzStop() override;
    void devicePtzPresetGet() override;
    void devicePtzPresetMove(int presetNumber) override;
    void devicePtzPresetDelete(int presetNumber) override;
    void devicePtzPresetAdd(int presetNumber, QString presetName) override;
    void devicePtzSwingGet() override;
    void devicePtzSwingMoveStop(int swingActionType) override;
    void devicePtzGroupGet() override;
    void devicePtzGroupMove(int groupNumber) override;
    void devicePtzGroupStop(int groupNumber) override;
    void devicePtzTourGet() override;
    void devicePtzTourMove() override;
    void devicePtzTourStop() override;
    void devicePtzTraceGet() override;
    void devicePtzTraceMove(int traceNumber) override;
    void devicePtzTraceStop(int traceNumber) override;
    void deviceFocusContinuous(int command) override;
    void deviceFocusModeControl(int focusMode) override;
    void deviceTalk(bool on) override;

signals:
    // No frame came for longer than the loss time-out (once per loss).
    void videoLossTriggered();
    // A device request was not sent (see the class comment for the codes).
    void deviceRequestRefused(QString operation, int errorCode);

protected:
    void loopTask() override;

private:
    // Worker side (CoreServiceFrameSource.cpp).
    int64_t step(int64_t now);
    void processRequests(int64_t now);
    void openNow(int64_t now);
    void closeNow();
    void updateStatistics(int64_t now);
    int64_t checkVideoLoss(int64_t now);
    bool handleVideoFrame(int64_t now, const std::shared_ptr<VideoSourceFrame>& frame, int64_t* dueNs);
    // Live only: when `front` trails the newest queued video frame by more
    // than the buffer allows, drops what precedes the newest queued key
    // frame; true when it did.
    bool skipToLiveEdge(const VideoSourceFrame& front);
    void handleAudioFrame(const std::shared_ptr<AudioSourceFrame>& frame);
    void handleMetaFrame(const std::shared_ptr<MediaSourceFrameBase>& frame);
    void updateVideoInfo(const VideoSourceFrame& frame, int64_t now, int method);
    void resetStatistics(int64_t now);
    void raiseRequest();

    // Device side (CoreServiceFrameSourceDevice.cpp).
    enum class Right { PtzControl, Mic };
    bool allowed(const char* operation, Right right, bool capability);
    void refuse(const char* operation, int errorCode);
    void sendTalkOff();

    std::shared_ptr<MediaSourceFrameQueue> m_queue;
    Services m_services;
    bool m_isSequence;
    VideoDecoder* m_videoDecoder = nullptr;
    AudioDecoder* m_audioDecoder = nullptr;
    VideoDecoder* m_auxVideoDecoder = nullptr;
    WakeSignal m_wake;
    std::atomic<bool> m_stopping{false};

    // Channel and identity (GUI thread; copies for the worker under m_requestMutex).
    Core::DeviceChannel m_channel;
    UserPermission m_permission;
    std::string m_deviceId;
    std::string m_channelId;
    std::string m_macAddress;
    std::atomic<int> m_deviceStreamType{0};

    // Requests, guarded by m_requestMutex.
    std::mutex m_requestMutex;
    bool m_reqClose = false;
    bool m_reqOpen = false;
    bool m_reqSetSpeed = false;
    bool m_reqSeek = false;
    bool m_reqPlay = false;
    bool m_reqPause = false;
    bool m_reqStep = false;
    bool m_reqSleep = false;
    bool m_reqPlaybackStatus = false;
    bool m_reqLastVideoFrame = false;
    bool m_reqLastOriginalImage = false;
    float m_requestedSpeed = 1.0f;
    bool m_requestedSleep = false;
    QSize m_requestedOutputSize;
    bool m_requestedKeepOriginal = false;
    int m_requestedOutputFormat = 0;
    bool m_reqOutputFormat = false;
    bool m_playWait = false;
    // Settings read by open() on the GUI thread; -1 when none were available.
    int m_requestedBufferingMsec = -1;
    int m_requestedLiveTimeoutMsec = -1;
    int m_requestedPlayTimeoutMsec = -1;
    int m_statusAtOpen = NoMedia; // the status when open() was asked
    std::string m_workerName; // the stream's name for the worker's log lines
    bool m_nameChanged = false;
    std::string m_workerDeviceId;
    std::string m_workerChannelId;
    std::string m_workerMacAddress;

    // Worker state (the worker thread only).
    std::atomic<bool> m_isClosed{true};
    bool m_isLive = true;
    std::string m_streamTypeLabel;
    float m_appliedSpeed = 1.0f;
    bool m_sleeping = false;
    bool m_audioEnabled = false;
    QSize m_outputSize;
    bool m_keepOriginal = false;
    int64_t m_bufferingUsec = 0;
    bool m_bufferingEnabled = false;
    LiveJitterPacer m_pacer;
    int64_t m_lastStepNs = 0;
    std::shared_ptr<VideoOutputFrame> m_pendingPicture;
    int m_lastVideoCodec = -1;
    int m_lastDecodeMethod = -1;
    int m_lastAudioCodec = -1;
    DecodeFailureLog m_decodeLog{"[CSFrameSource] "};
    int64_t m_lastFrameNs = 0;
    int m_playTimeoutMsec = kDefaultPlayTimeoutMsec;
    int m_waitMsec = kDefaultPlayTimeoutMsec;
    int64_t m_periodStartNs = 0;
    uint64_t m_periodFrames = 0;
    uint64_t m_periodBytes = 0;
};

} // namespace Corvane::Media
