#pragma once

#include "Decoder/AudioOutputFrame.h"
#include "Decoder/MetaFrame.h"
#include "Decoder/VideoOutputFrame.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVideoFrame>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Corvane::Media {

class PtzPresetItemModel;
class VideoDecoder;
struct VideoSourceFrame;

// What one player shows about its stream, and the operations the player may
// ask of it. The two frame sources (device streams and local files) derive
// from it; the player republishes each value under the same name and relays
// each change signal.
//
// Every setter stores the value and emits its change signal only when the
// value differs (playbackState and fisheyeParam always signal). Capability,
// permission, preset and fisheye values are written on the GUI thread only.
// The values a source's worker writes (sizes, codec labels, rates, buffering
// count, subtitle) are read by the player on the GUI thread after their
// queued change signal, possibly while the worker writes the next value:
// they are kept under a lock and their getters return copies.
class FrameSourceBase : public QObject
{
    Q_OBJECT
public:
    enum PlayStatus {
        NoMedia = 0,
        Loading = 1,
        Loaded = 2,
        ReadyToLoaded = 3,
        Failed_InvalidMedia = 4,
        Failed_ChannelDisconnected = 5,
        Failed_MediaDisconnected = 6,
        Failed_InvalidFormat = 7,
        Failed_NoPermission = 8,
        Failed_SessionFull = 9,
        Failed_PasswordRequired = 10,
        Failed_Timedout = 11,
        Failed_FirmwareUpdating = 12,
        EndOfMedia = 13,
    };
    Q_ENUM(PlayStatus)

    // The player's playback states.
    enum { PlayingState = 0, PausedState = 1 };

    explicit FrameSourceBase(QObject* parent = nullptr);
    ~FrameSourceBase() override;

    // Labels shown in the stream information: codec numbers are those of the
    // encoded frames, methods those of the decoders.
    static QString videoCodecName(int videoCodec);
    static QString audioCodecName(int audioCodec);
    static QString videoCodecLabel(int videoCodec, int decodeMethod); // "H.264_SW"

public slots:
    // Player operations; empty here, overridden by the sources that serve them.
    virtual void requestLastVideoFrame() {}
    virtual void updatePlaybackStatus(bool, float, bool) {}
    virtual void requestLastOriginalVideoImage() {}
    virtual void devicePtzContinuous(int, int, int) {}
    virtual void devicePtzStop() {}
    virtual void devicePtzPresetGet() {}
    virtual void devicePtzPresetMove(int) {}
    virtual void devicePtzPresetDelete(int) {}
    virtual void devicePtzPresetAdd(int, QString) {}
    virtual void devicePtzSwingGet() {}
    virtual void devicePtzSwingMoveStop(int) {}
    virtual void devicePtzGroupGet() {}
    virtual void devicePtzGroupMove(int) {}
    virtual void devicePtzGroupStop(int) {}
    virtual void devicePtzTourGet() {}
    virtual void devicePtzTourMove() {}
    virtual void devicePtzTourStop() {}
    virtual void devicePtzTraceGet() {}
    virtual void devicePtzTraceMove(int) {}
    virtual void devicePtzTraceStop(int) {}
    virtual void deviceFocusContinuous(int) {}
    virtual void deviceFocusModeControl(int) {}
    virtual void setOutputSize(QSize) {}
    virtual void setKeepOriginalSize(bool) {}
    virtual void deviceTalk(bool) {}
    virtual void setOutputFormat(int) {}
    virtual void setOutputMaxLength(int) {}

public:
    const QString& sourceId() const { return m_sourceId; }

    const QString& mediaName() const { return m_mediaName; }
    const std::string& mediaNameUtf8() const { return m_mediaNameUtf8; }
    // GUI thread. Virtual so that a source that also keeps the name for its
    // worker is told of every change, whoever sets it.
    virtual void setMediaName(const QString& name);

    bool supportVideoIn() const { return m_supportVideoIn; }
    bool supportAudioIn() const { return m_supportAudioIn; }
    bool supportAudioOut() const { return m_supportAudioOut; }
    bool supportDualStreamLive() const { return m_supportDualStreamLive; }
    bool supportDualStreamPlayback() const { return m_supportDualStreamPlayback; }
    bool supportPanTilt() const { return m_supportPanTilt; }
    bool supportZoom() const { return m_supportZoom; }
    bool supportZoom1x() const { return m_supportZoom1x; }
    bool supportAreaZoom() const { return m_supportAreaZoom; }
    bool supportPtzHome() const { return m_supportPtzHome; }
    bool supportPreset() const { return m_supportPreset; }
    bool supportSwing() const { return m_supportSwing; }
    bool supportGroup() const { return m_supportGroup; }
    bool supportTour() const { return m_supportTour; }
    bool supportTrace() const { return m_supportTrace; }
    bool supportSimpleFocus() const { return m_supportSimpleFocus; }
    bool supportAutoFocus() const { return m_supportAutoFocus; }
    bool supportResetFocus() const { return m_supportResetFocus; }
    bool supportDefog() const { return m_supportDefog; }
    bool supportIris() const { return m_supportIris; }
    bool supportFocus() const { return m_supportFocus; }
    bool supportLive() const { return m_supportLive; }
    bool supportPlayback() const { return m_supportPlayback; }
    bool supportBackup() const { return m_supportBackup; }
    bool supportDuration() const { return m_supportDuration; }
    bool supportTimeline() const { return m_supportTimeline; }
    bool supportMic() const { return m_supportMic; }
    bool supportSmartSearch() const { return m_supportSmartSearch; }
    bool supportSmartSearchFilter() const { return m_supportSmartSearchFilter; }
    bool enablePtz() const { return m_enablePtz; }

    void setSupportDualStreamLive(bool value);
    void setSupportDualStreamPlayback(bool value);
    void setSupportPanTilt(bool value);
    void setSupportZoom(bool value);
    void setSupportZoom1x(bool value);
    void setSupportAreaZoom(bool value);
    void setSupportPtzHome(bool value);
    void setSupportPreset(bool value);
    void setSupportSwing(bool value);
    void setSupportGroup(bool value);
    void setSupportTour(bool value);
    void setSupportTrace(bool value);
    void setSupportSimpleFocus(bool value);
    void setSupportAutoFocus(bool value);
    void setSupportResetFocus(bool value);
    void setSupportDefog(bool value);
    void setSupportIris(bool value);
    void setSupportFocus(bool value);
    void setSupportLive(bool value);
    void setSupportPlayback(bool value);
    void setSupportBackup(bool value);
    void setSupportDuration(bool value);
    void setSupportTimeline(bool value);
    void setSupportMic(bool value);
    void setSupportSmartSearch(bool value);
    void setSupportSmartSearchFilter(bool value);
    void setEnablePtz(bool value);

    qint64 duration() const { return m_duration; }
    void setDuration(qint64 value);

    bool permissionPlayback() const { return m_permissionPlayback; }
    bool permissionLocalRecording() const { return m_permissionLocalRecording; }
    bool permissionPtzControl() const { return m_permissionPtzControl; }
    bool permissionAudioIn() const { return m_permissionAudioIn; }
    bool permissionMic() const { return m_permissionMic; }
    void setPermissionPlayback(bool value);
    void setPermissionLocalRecording(bool value);
    void setPermissionPtzControl(bool value);
    void setPermissionAudioIn(bool value);
    void setPermissionMic(bool value);

    bool supportFisheyeDewarp() const { return m_supportFisheyeDewarp; }
    int fisheyeLocation() const { return m_fisheyeLocation; }
    const QString& fisheyeLensType() const { return m_fisheyeLensType; }
    float fisheyeRollAngle() const { return m_fisheyeRollAngle; }
    bool fisheyeDewarpStatus() const { return m_fisheyeDewarpStatus; }
    void setSupportFisheyeDewarp(bool value);
    void setFisheyeLocation(int value);
    void setFisheyeLensType(const QString& value);
    void setFisheyeRollAngle(float value);
    void setFisheyeDewarpStatus(bool value);

    int maxPtzPresets() const { return m_maxPtzPresets; }
    const QList<PtzPresetItemModel*>& ptzPresets() const { return m_ptzPresets; }
    int swingPanStartPreset() const { return m_swingPanStartPreset; }
    int swingPanEndPreset() const { return m_swingPanEndPreset; }
    int swingTiltStartPreset() const { return m_swingTiltStartPreset; }
    int swingTiltEndPreset() const { return m_swingTiltEndPreset; }
    int swingPanTiltStartPreset() const { return m_swingPanTiltStartPreset; }
    int swingPanTiltEndPreset() const { return m_swingPanTiltEndPreset; }
    const QMap<int, QList<int>>& groupPresets() const { return m_groupPresets; }
    const QList<int>& tourPresets() const { return m_tourPresets; }
    const QList<int>& tracePresets() const { return m_tracePresets; }

    QSize videoSize() const { return published(m_videoSize); }
    QSize videoOutSize() const { return published(m_videoOutSize); }
    QString videoCodec() const { return published(m_videoCodec); }
    QString audioCodec() const { return published(m_audioCodec); }
    float videoKbps() const { return published(m_videoKbps); }
    float videoFps() const { return published(m_videoFps); }
    const QString& videoProfile() const { return m_videoProfile; }
    int videoBufferingCount() const { return published(m_videoBufferingCount); }
    void setVideoSize(QSize value);
    void setVideoOutSize(QSize value);
    void setVideoCodec(const QString& value);
    void setAudioCodec(const QString& value);
    void setVideoKbps(float value);
    void setVideoFps(float value);
    void setVideoProfile(const QString& value);
    void setVideoBufferingCount(int value);

    bool enableAudioOut() const { return m_enableAudioOut.load(); }
    void setEnableAudioOut(bool value) { m_enableAudioOut = value; }

    float speed() const { return m_speed.load(); }
    void setSpeedValue(float value);
    int playbackState() const { return m_playbackState; }
    void setPlaybackState(int value); // signals on every write
    // The player-side stream type (CorvaneMediaParam::StreamType numbers);
    // the device source's setStreamType takes the device-side type instead.
    int streamType() const { return m_streamType; }
    void setPlayerStreamType(int value);

    int status() const { return m_status.load(); }
    void setStatus(int value);

    QString subtitle() const { return published(m_subtitle); }
    void setSubtitle(const QString& value);

    bool keepLastVideoOutput() const { return m_keepLastVideoOutput.load(); }
    void setKeepLastVideoOutput(bool value);

    // The last picture handed out, for the player's snapshot and masking.
    QVideoFrame lastVideoFrame() const { return m_lastVideoFrame; }
    qint64 lastPlaybackTimeMsec() const { return m_lastPlaybackTimeMsec; }
    QImage lastImage() const { return m_lastImage; }

signals:
    void newVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace = false);
    void newAudioFrame(Corvane::Media::AudioOutputFrameSharedPtr audioFrame);
    void newMetaFrame(Corvane::Media::MetaFrameSharedPtr metaFrame);
    void lastOriginalVideoImage(QImage image);
    void mediaNameChanged();
    void supportVideoInChanged();
    void supportAudioInChanged();
    void supportAudioOutChanged();
    void supportDualStreamLiveChanged();
    void supportDualStreamPlaybackChanged();
    void supportPanTiltChanged();
    void supportZoomChanged();
    void supportZoom1xChanged();
    void supportAreaZoomChanged();
    void supportPtzHomeChanged();
    void supportPresetChanged();
    void supportSwingChanged();
    void supportGroupChanged();
    void supportTourChanged();
    void supportTraceChanged();
    void supportSimpleFocusChanged();
    void supportAutoFocusChanged();
    void supportResetFocusChanged();
    void supportDefogChanged();
    void supportIrisChanged();
    void supportFocusChanged();
    void supportLiveChanged();
    void supportPlaybackChanged();
    void supportBackupChanged();
    void supportDurationChanged();
    void supportTimelineChanged();
    void supportMicChanged();
    void supportSmartSearchChanged();
    void supportSmartSearchFilterChanged();
    void durationChanged();
    void maxPtzPresetsChanged();
    void ptzPresetsChanged();
    void swingPanStartPresetChanged();
    void swingPanEndPresetChanged();
    void swingTiltStartPresetChanged();
    void swingTiltEndPresetChanged();
    void swingPanTiltStartPresetChanged();
    void swingPanTiltEndPresetChanged();
    void groupPresetsChanged();
    void tourPresetsChanged();
    void tracePresetsChanged();
    void enablePtzChanged();
    void supportFisheyeDewarpChanged();
    void fisheyeDewarpStatusChanged();
    void fisheyeLocationChanged();
    void fisheyeLensTypeChanged();
    void fisheyeRollAngleChanged();
    void fisheyeParamChanged();
    void micStatusChanged();
    void videoSizeChanged();
    void videoOutSizeChanged();
    void videoCodecChanged();
    void audioCodecChanged();
    void videoKbpsChanged();
    void videoFpsChanged();
    void videoProfileChanged();
    void videoBufferingCountChanged();
    void statusChanged();
    void streamTypeChanged();
    void speedChanged();
    void playbackStateChanged();
    void permissionPlaybackChanged();
    void permissionLocalRecordingChanged();
    void permissionPtzControlChanged();
    void permissionAudioInChanged();
    void permissionMicChanged();
    void deviceTalkResult(bool on, bool success, int errorCode);
    void deviceUsingSetupChanged();
    void keepLastVideoOutputChanged();
    void subtitleChanged();

protected:
    // Replaces the preset items (deleting the old ones) and the maximum.
    void replacePtzPresets(QList<PtzPresetItemModel*> items);
    void deletePtzPresets();
    // All six swing values at once; only swingPanStartPresetChanged is sent.
    void setSwingPresets(int panStart, int panEnd, int tiltStart, int tiltEnd, int panTiltStart, int panTiltEnd);
    void setGroupPresets(const QMap<int, QList<int>>& presets);
    void setTourPresets(const QList<int>& presets);
    void setTracePresets(const QList<int>& presets);
    void setMaxPtzPresets(int value);

    // The status without statusChanged (a reset waits quietly for its first
    // frame).
    void setStatusQuietly(int value) { m_status = value; }
    // Sets the status only if it still is `expected` (a writer on another
    // thread may have set it since); signals when it changed.
    bool replaceStatus(int expected, int value);

    // Stores a value and emits its signal when it changed.
    template <class T, class Signal>
    void assign(T& member, const T& value, Signal signal)
    {
        if (member == value)
            return;
        member = value;
        emit(this->*signal)();
    }

    // The same for a value the worker writes while the GUI thread reads it:
    // stored under the lock, signalled outside it.
    template <class T, class Signal>
    void publish(T& member, const T& value, Signal signal)
    {
        {
            std::lock_guard<std::mutex> lock(m_publishedMutex);
            if (member == value)
                return;
            member = value;
        }
        emit(this->*signal)();
    }
    template <class T>
    T published(const T& member) const
    {
        std::lock_guard<std::mutex> lock(m_publishedMutex);
        return member;
    }

    // Worker thread. Hands a decoded picture to the player and keeps it as the
    // last one; when the last output is kept the picture is copied, since the
    // decoder reuses its buffers.
    void outputVideoFrame(const std::shared_ptr<VideoOutputFrame>& picture);
    // Worker thread. Sends the last picture again (a fresh copy when kept).
    void outputLastVideoFrame();
    // Worker thread. Keeps the frames since the last key frame while the CUDA
    // decoder is in use (it cannot hand out its last picture cheaply) or the
    // decoder skips the deblocking filter for a small tile (its last picture
    // would show the block edges at full size): the original picture is
    // rebuilt from them.
    void keepForOriginalImage(const std::shared_ptr<VideoSourceFrame>& frame, int decodeMethod,
                              bool loopFilterSkipped);
    // Worker thread. Sends the last picture at its original size: decoded
    // again from the kept key-frame group by the auxiliary decoder when the
    // CUDA decoder is in use or the main decoder skips the deblocking
    // filter, else the main decoder's.
    void outputLastOriginalVideoImage(VideoDecoder* videoDecoder, VideoDecoder* auxVideoDecoder, int lastDecodeMethod,
                                      QSize outputSize);

    // The last picture handed out (written by the worker that emits it).
    QVideoFrame m_lastVideoFrame;
    qint64 m_lastPlaybackTimeMsec = 0;
    bool m_lastJpegColorSpace = false;
    std::shared_ptr<VideoOutputFrame> m_lastDecodedPicture;
    QImage m_lastImage;
    // See keepForOriginalImage (worker thread).
    QList<std::shared_ptr<VideoSourceFrame>> m_keyFrameGroup;

private:
    QString m_sourceId;
    QString m_mediaName;
    std::string m_mediaNameUtf8;
    bool m_supportVideoIn = true;
    bool m_supportAudioIn = true;
    bool m_supportAudioOut = false;
    bool m_supportDualStreamLive = false;
    bool m_supportDualStreamPlayback = false;
    bool m_supportPanTilt = false;
    bool m_supportZoom = false;
    bool m_supportZoom1x = false;
    bool m_supportAreaZoom = false;
    bool m_supportPtzHome = false;
    bool m_supportPreset = false;
    bool m_supportSwing = false;
    bool m_supportGroup = false;
    bool m_supportTour = false;
    bool m_supportTrace = false;
    bool m_supportSimpleFocus = false;
    bool m_supportAutoFocus = false;
    bool m_supportResetFocus = false;
    bool m_supportDefog = false;
    bool m_supportIris = false;
    bool m_supportFocus = false;
    bool m_supportLive = false;
    bool m_supportPlayback = false;
    bool m_supportBackup = false;
    bool m_supportDuration = false;
    bool m_supportTimeline = false;
    bool m_supportMic = false;
    bool m_supportSmartSearch = false;
    bool m_supportSmartSearchFilter = false;
    bool m_enablePtz = false;
    qint64 m_duration = 0;
    bool m_permissionPlayback = true;
    bool m_permissionLocalRecording = true;
    bool m_permissionPtzControl = true;
    bool m_permissionAudioIn = true;
    bool m_permissionMic = true;
    bool m_supportFisheyeDewarp = false;
    int m_fisheyeLocation = 0;
    QString m_fisheyeLensType;
    float m_fisheyeRollAngle = 0.0f;
    bool m_fisheyeDewarpStatus = false;
    int m_maxPtzPresets = 0;
    QList<PtzPresetItemModel*> m_ptzPresets;
    int m_swingPanStartPreset = 0;
    int m_swingPanEndPreset = 0;
    int m_swingTiltStartPreset = 0;
    int m_swingTiltEndPreset = 0;
    int m_swingPanTiltStartPreset = 0;
    int m_swingPanTiltEndPreset = 0;
    QMap<int, QList<int>> m_groupPresets;
    QList<int> m_tourPresets;
    QList<int> m_tracePresets;
    // Guards the values the worker publishes (see publish()).
    mutable std::mutex m_publishedMutex;
    QSize m_videoSize{0, 0};
    QSize m_videoOutSize{0, 0};
    QString m_videoCodec = QStringLiteral("None");
    QString m_audioCodec = QStringLiteral("None");
    float m_videoKbps = 0.0f;
    float m_videoFps = 0.0f;
    QString m_videoProfile = QStringLiteral("None");
    int m_videoBufferingCount = 0;
    std::atomic<bool> m_enableAudioOut{false};
    std::atomic<float> m_speed{1.0f};
    int m_playbackState = PlayingState;
    int m_streamType = 5; // PlaybackHigh
    std::atomic<int> m_status{NoMedia};
    QString m_subtitle;
    std::atomic<bool> m_keepLastVideoOutput{false};
};

} // namespace Corvane::Media
