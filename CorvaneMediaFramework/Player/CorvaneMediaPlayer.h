#pragma once

#include "CorvaneMediaParam.h"
#include "Decoder/MaskPainter.h"
#include "Decoder/AudioOutputFrame.h"
#include "Decoder/MetaFrame.h"
#include "MediaControl/MediaControlBase.h"
#include "Masking/MaskItemListModel.h"
#include "Masking/MaskingExportProgressModel.h"
#include "Masking/ObjectTracker.h"
#include "MediaSource/FrameSourceBase.h"
#include "Player/MediaControlChoice.h"
#include "Player/VideoFrameMailbox.h"

#include <QAbstractVideoSurface>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQmlListProperty>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVector>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Corvane::Media {

class IMediaCoreLink;
class ImvDewarp;
class MaskingTranscoder;
class PtzPresetItemModel;

// The object behind every video tile: it chooses and owns the media control
// for what it is asked to open, republishes the frame source's state to QML,
// presents the source's frames on the surface QML's VideoOutput hands it, and
// forwards playback, PTZ and talk commands. A zoom target owns no control and
// borrows another player's source (a reference player).
//
// The class is split by concern: CorvaneMediaPlayer.cpp (object and source
// read-outs), CorvaneMediaPlayerSession.cpp (open, close, stream switches),
// CorvaneMediaPlayerPresentation.cpp (frames to the surface),
// CorvaneMediaPlayerCommands.cpp (playback, PTZ and talk forwarders),
// CorvaneMediaPlayerFisheye.cpp (fisheye dewarping and dewarped PTZ),
// CorvaneMediaPlayerMasking.cpp (privacy masks and object tracking),
// CorvaneMediaPlayerMaskingExport.cpp (the masked copy of a file).
//
// Threads: GUI thread only. Source signals arrive queued; frames arrive
// through a one-frame mailbox so that a superseded frame is dropped.
class CorvaneMediaPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface* videoSurface READ videoSurface WRITE setVideoSurface)
    Q_PROPERTY(Corvane::Media::FrameSourceBase* mediaSource READ mediaSource NOTIFY mediaSourceChanged)
    Q_PROPERTY(Corvane::Media::CorvaneMediaParam* mediaParam READ mediaParam CONSTANT)
    Q_PROPERTY(QString mediaName READ mediaName NOTIFY mediaNameChanged)
    Q_PROPERTY(bool supportVideoIn READ supportVideoIn NOTIFY supportVideoInChanged)
    Q_PROPERTY(bool supportAudioIn READ supportAudioIn NOTIFY supportAudioInChanged)
    Q_PROPERTY(bool supportAudioOut READ supportAudioOut NOTIFY supportAudioOutChanged)
    Q_PROPERTY(bool supportDualStreamLive READ supportDualStreamLive NOTIFY supportDualStreamLiveChanged)
    Q_PROPERTY(bool supportDualStreamPlayback READ supportDualStreamPlayback NOTIFY supportDualStreamPlaybackChanged)
    Q_PROPERTY(bool supportPanTilt READ supportPanTilt NOTIFY supportPanTiltChanged)
    Q_PROPERTY(bool supportZoom READ supportZoom NOTIFY supportZoomChanged)
    Q_PROPERTY(bool supportZoom1x READ supportZoom1x NOTIFY supportZoom1xChanged)
    Q_PROPERTY(bool supportAreaZoom READ supportAreaZoom NOTIFY supportAreaZoomChanged)
    Q_PROPERTY(bool supportPtzHome READ supportPtzHome NOTIFY supportPtzHomeChanged)
    Q_PROPERTY(bool supportPreset READ supportPreset NOTIFY supportPresetChanged)
    Q_PROPERTY(bool supportSwing READ supportSwing NOTIFY supportSwingChanged)
    Q_PROPERTY(bool supportGroup READ supportGroup NOTIFY supportGroupChanged)
    Q_PROPERTY(bool supportTour READ supportTour NOTIFY supportTourChanged)
    Q_PROPERTY(bool supportTrace READ supportTrace NOTIFY supportTraceChanged)
    Q_PROPERTY(bool supportDefog READ supportDefog NOTIFY supportDefogChanged)
    Q_PROPERTY(bool supportSimpleFocus READ supportSimpleFocus NOTIFY supportSimpleFocusChanged)
    Q_PROPERTY(bool supportAutoFocus READ supportAutoFocus NOTIFY supportAutoFocusChanged)
    Q_PROPERTY(bool supportResetFocus READ supportResetFocus NOTIFY supportResetFocusChanged)
    Q_PROPERTY(bool supportFocus READ supportFocus NOTIFY supportFocusChanged)
    Q_PROPERTY(bool supportIris READ supportIris NOTIFY supportIrisChanged)
    Q_PROPERTY(bool supportDuration READ supportDuration NOTIFY supportDurationChanged)
    Q_PROPERTY(bool supportTimeline READ supportTimeline NOTIFY supportTimelineChanged)
    Q_PROPERTY(bool supportSmartSearch READ supportSmartSearch NOTIFY supportSmartSearchChanged)
    Q_PROPERTY(bool supportSmartSearchFilter READ supportSmartSearchFilter NOTIFY supportSmartSearchFilterChanged)
    Q_PROPERTY(bool enablePtz READ enablePtz NOTIFY enablePtzChanged)
    Q_PROPERTY(bool permissionPlayback READ permissionPlayback NOTIFY permissionPlaybackChanged)
    Q_PROPERTY(bool permissionLocalRecording READ permissionLocalRecording NOTIFY permissionLocalRecordingChanged)
    Q_PROPERTY(bool permissionPtzControl READ permissionPtzControl NOTIFY permissionPtzControlChanged)
    Q_PROPERTY(bool permissionAudioIn READ permissionAudioIn NOTIFY permissionAudioInChanged)
    Q_PROPERTY(bool permissionMic READ permissionMic NOTIFY permissionMicChanged)
    Q_PROPERTY(bool supportMic READ supportMic NOTIFY supportMicChanged)
    Q_PROPERTY(ItemProfile itemProfile READ itemProfile WRITE setItemProfile NOTIFY itemProfileChanged)
    Q_PROPERTY(int maxPtzPresets READ maxPtzPresets NOTIFY maxPtzPresetsChanged)
    Q_PROPERTY(QQmlListProperty<Corvane::Media::PtzPresetItemModel> ptzPresets READ ptzPresets NOTIFY ptzPresetsChanged)
    Q_PROPERTY(int swingType READ swingType NOTIFY swingTypeChanged)
    Q_PROPERTY(int swingPanStartPreset READ swingPanStartPreset NOTIFY swingPanStartPresetChanged)
    Q_PROPERTY(int swingPanEndPreset READ swingPanEndPreset NOTIFY swingPanEndPresetChanged)
    Q_PROPERTY(int swingTiltStartPreset READ swingTiltStartPreset NOTIFY swingTiltStartPresetChanged)
    Q_PROPERTY(int swingTiltEndPreset READ swingTiltEndPreset NOTIFY swingTiltEndPresetChanged)
    Q_PROPERTY(int swingPanTiltStartPreset READ swingPanTiltStartPreset NOTIFY swingPanTiltStartPresetChanged)
    Q_PROPERTY(int swingPanTiltEndPreset READ swingPanTiltEndPreset NOTIFY swingPanTiltEndPresetChanged)
    Q_PROPERTY(QVariantMap groupPresets READ groupPresets NOTIFY groupPresetsChanged)
    Q_PROPERTY(QList<int> tourPresets READ tourPresets NOTIFY tourPresetsChanged)
    Q_PROPERTY(QList<int> tracePresets READ tracePresets NOTIFY tracePresetsChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 positionSeconds READ positionSeconds NOTIFY positionSecondsChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(float speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool seekable READ seekable NOTIFY seekableChanged)
    Q_PROPERTY(bool keepOriginalSize READ keepOriginalSize WRITE setKeepOriginalSize NOTIFY keepOriginalSizeChanged)
    // Whether the video surface holds a picture: from the first frame
    // presented on it until it stops for good (close, another surface).
    Q_PROPERTY(bool pictureShown READ pictureShown NOTIFY pictureShownChanged)
    Q_PROPERTY(PlaybackState playbackState READ playbackState WRITE setPlaybackState NOTIFY playbackStateChanged)
    Q_PROPERTY(PlayStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QRectF viewPort READ viewPort WRITE setViewPort NOTIFY viewPortChanged)
    Q_PROPERTY(bool enableAudioOut READ enableAudioOut WRITE setEnableAudioOut NOTIFY enableAudioOutChanged)
    Q_PROPERTY(bool micStatus READ micStatus NOTIFY micStatusChanged)
    Q_PROPERTY(QSize videoSize READ videoSize NOTIFY videoSizeChanged)
    Q_PROPERTY(QSize videoOutSize READ videoOutSize NOTIFY videoOutSizeChanged)
    // The tile's size as last told by updateOutputParam (logical pixels).
    Q_PROPERTY(QSize outputSize READ outputSize NOTIFY outputSizeChanged)
    Q_PROPERTY(QString videoCodec READ videoCodec NOTIFY videoCodecChanged)
    Q_PROPERTY(QString audioCodec READ audioCodec NOTIFY audioCodecChanged)
    Q_PROPERTY(float videoKbps READ videoKbps NOTIFY videoKbpsChanged)
    Q_PROPERTY(float videoFps READ videoFps NOTIFY videoFpsChanged)
    Q_PROPERTY(QString videoProfile READ videoProfile NOTIFY videoProfileChanged)
    Q_PROPERTY(int videoBufferingCount READ videoBufferingCount NOTIFY videoBufferingCountChanged)
    Q_PROPERTY(Corvane::Media::CorvaneMediaParam::StreamType streamType READ streamType NOTIFY streamTypeChanged)
    Q_PROPERTY(QString mediaId READ mediaId NOTIFY mediaIdChanged)
    Q_PROPERTY(bool isSequence READ isSequence WRITE setIsSequence NOTIFY isSequenceChanged)
    Q_PROPERTY(bool deviceUsingSetup READ deviceUsingSetup NOTIFY deviceUsingSetupChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(bool isAutoHighProfile READ isAutoHighProfile WRITE setIsAutoHighProfile)
    Q_PROPERTY(QString localResourcePassword READ localResourcePassword CONSTANT)
    Q_PROPERTY(bool localRecordingStatus READ localRecordingStatus NOTIFY localRecordingStatusChanged)
    Q_PROPERTY(QString localRecordingPath READ localRecordingPath NOTIFY localRecordingPathChanged)
    Q_PROPERTY(bool supportFisheyeDewarp READ supportFisheyeDewarp WRITE setSupportFisheyeDewarp NOTIFY supportFisheyeDewarpChanged)
    Q_PROPERTY(bool enableFisheyeDewarp READ enableFisheyeDewarp WRITE setEnableFisheyeDewarp NOTIFY enableFisheyeDewarpChanged)
    Q_PROPERTY(bool fisheyeDewarpStatus READ fisheyeDewarpStatus NOTIFY fisheyeDewarpStatusChanged)
    Q_PROPERTY(int fisheyeLocation READ fisheyeLocation NOTIFY fisheyeLocationChanged)
    Q_PROPERTY(int fisheyeViewMode READ fisheyeViewMode WRITE setFisheyeViewMode NOTIFY fisheyeViewModeChanged)
    Q_PROPERTY(float fisheyeRotation READ fisheyeRotation WRITE setFisheyeRotation NOTIFY fisheyeRotationChanged)
    Q_PROPERTY(bool enableMaskingMode READ enableMaskingMode WRITE setEnableMaskingMode NOTIFY enableMaskingModeChanged)
    Q_PROPERTY(bool maskPreviewOn READ maskPreviewOn WRITE setMaskPreviewOn NOTIFY maskPreviewOnChanged)
    Q_PROPERTY(Corvane::Media::MaskItemListModel* maskItemListModel READ maskItemListModel CONSTANT)
    // How masks are painted, for the masking window's controls to show.
    Q_PROPERTY(int maskPaintType READ maskPaintType NOTIFY maskPaintChanged)
    Q_PROPERTY(bool maskInclude READ maskInclude NOTIFY maskPaintChanged)
    Q_PROPERTY(QString maskRGBColor READ maskRGBColor NOTIFY maskPaintChanged)
    Q_PROPERTY(bool isTracking READ isTracking NOTIFY isTrackingChanged)
    Q_PROPERTY(Corvane::Media::MaskingExportProgressModel* maskingExportProgressModel READ maskingExportProgressModel
                   NOTIFY maskingExportProgressModelChanged)

public:
    enum Error {
        NoError = 0,
        FormatError = 1,
        ResourceError = 2,
        StreamTypeError = 3,
        PermissonError = 4, // spelled so: QML compares against this name
        SessionFullError = 5,
        PasswordRequired = 6,
    };
    Q_ENUM(Error)
    enum PlaybackState { PlayingState = 0, PausedState = 1 };
    Q_ENUM(PlaybackState)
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
    enum ItemProfile { Auto = 0, High = 1, Low = 2 };
    Q_ENUM(ItemProfile)

    // Makes the object tracker of a player in masking mode (parent: the
    // player); none set: masks are edited and shown without tracking.
    using TrackerFactory = std::function<ObjectTracker*(QObject* parent)>;

    // Makes the control of one kind; null when the kind cannot be made.
    using ControlFactory = std::function<MediaControlBase*(MediaControlChoice::Kind kind, QObject* parent, bool isSequence)>;

    explicit CorvaneMediaPlayer(QObject* parent = nullptr);
    ~CorvaneMediaPlayer() override;

    // The viewer's link to the core, used by every device control made
    // afterwards; the stand-alone player sets none (device tiles then open
    // nothing). Process-wide, set on the GUI thread at start-up.
    static void setCoreLink(std::shared_ptr<IMediaCoreLink> link);
    static std::shared_ptr<IMediaCoreLink> coreLink();

    // Replaces how controls are made (tests give them simulated clocks).
    void setControlFactory(ControlFactory factory);

    // Auto stream types resolved against the tile's profile.
    static CorvaneMediaParam::StreamType resolveStreamType(int asked, ItemProfile profile);

    QAbstractVideoSurface* videoSurface() const { return m_videoSurface; }
    void setVideoSurface(QAbstractVideoSurface* surface);
    FrameSourceBase* mediaSource() const { return m_mediaSource.data(); }
    CorvaneMediaParam* mediaParam() const { return m_mediaParam; }
    MediaControlBase* mediaControl() const { return m_mediaControl.data(); }

    QString mediaName() const;
    bool supportVideoIn() const;
    bool supportAudioIn() const;
    bool supportAudioOut() const;
    bool supportDualStreamLive() const;
    bool supportDualStreamPlayback() const;
    bool supportPanTilt() const;
    bool supportZoom() const;
    bool supportZoom1x() const;
    bool supportAreaZoom() const;
    bool supportPtzHome() const;
    bool supportPreset() const;
    bool supportSwing() const;
    bool supportGroup() const;
    bool supportTour() const;
    bool supportTrace() const;
    bool supportDefog() const;
    bool supportSimpleFocus() const;
    bool supportAutoFocus() const;
    bool supportResetFocus() const;
    bool supportFocus() const;
    bool supportIris() const;
    bool supportDuration() const;
    bool supportTimeline() const;
    bool supportSmartSearch() const;
    bool supportSmartSearchFilter() const;
    bool enablePtz() const;
    bool permissionPlayback() const;
    bool permissionLocalRecording() const;
    bool permissionPtzControl() const;
    bool permissionAudioIn() const;
    bool permissionMic() const;
    bool supportMic() const;

    ItemProfile itemProfile() const { return m_itemProfile; }
    void setItemProfile(ItemProfile profile);
    int maxPtzPresets() const;
    QQmlListProperty<PtzPresetItemModel> ptzPresets();
    int swingType() const { return 0; } // the device source does not fill it
    int swingPanStartPreset() const;
    int swingPanEndPreset() const;
    int swingTiltStartPreset() const;
    int swingTiltEndPreset() const;
    int swingPanTiltStartPreset() const;
    int swingPanTiltEndPreset() const;
    QVariantMap groupPresets() const;
    QList<int> tourPresets() const;
    QList<int> tracePresets() const;

    qint64 position() const { return m_position; }
    qint64 positionSeconds() const { return m_positionSeconds; }
    qint64 duration() const;
    float speed() const;
    void setSpeed(float speed);
    bool seekable() const { return m_seekable; }
    bool keepOriginalSize() const { return m_keepOriginalSize; }
    bool pictureShown() const { return m_pictureShown; }
    void setKeepOriginalSize(bool keep);
    PlaybackState playbackState() const;
    void setPlaybackState(PlaybackState state);
    PlayStatus status() const;
    QRectF viewPort() const { return m_viewPort; }
    void setViewPort(const QRectF& rect);
    bool enableAudioOut() const { return m_enableAudioOut; }
    void setEnableAudioOut(bool enable);
    bool micStatus() const { return m_micStatus; }
    QSize videoSize() const;
    QSize videoOutSize() const;
    QSize outputSize() const { return QSize(m_outputWidth, m_outputHeight); }
    QString videoCodec() const;
    QString audioCodec() const;
    float videoKbps() const;
    float videoFps() const;
    QString videoProfile() const;
    int videoBufferingCount() const;
    CorvaneMediaParam::StreamType streamType() const;
    QString mediaId() const;
    bool isSequence() const { return m_isSequence; }
    void setIsSequence(bool value);
    bool deviceUsingSetup() const { return false; }
    QString subtitle() const;
    bool isAutoHighProfile() const { return m_isAutoHighProfile; }
    void setIsAutoHighProfile(bool value);
    QString localResourcePassword() const { return m_localResourcePassword; }
    bool localRecordingStatus() const { return m_localRecordingStatus; }
    QString localRecordingPath() const { return m_localRecordingPath; }

    // --- fisheye (CorvaneMediaPlayerFisheye.cpp) ---------------------------
    bool supportFisheyeDewarp() const;
    void setSupportFisheyeDewarp(bool value);
    bool enableFisheyeDewarp() const;
    void setEnableFisheyeDewarp(bool enable);
    bool fisheyeDewarpStatus() const;
    int fisheyeLocation() const;
    int fisheyeViewMode() const { return m_fisheyeViewMode; }
    void setFisheyeViewMode(int mode);
    float fisheyeRotation() const { return m_fisheyeRotation; }
    void setFisheyeRotation(float rotation);
    Q_INVOKABLE void setFisheyeViewPosition(QVector<qreal> positions);
    Q_INVOKABLE QVector<qreal> fisheyeViewPosition() const { return m_fisheyeViewPosition; }
    // The dewarper, for tests (null while not dewarping).
    ImvDewarp* dewarper() const { return m_dewarp.get(); }
    // Whether fisheye dewarping may be used at all: the viewer's local
    // setting "EnableFisheye"; the stand-alone player (no core link) has no
    // such gate.
    static bool fisheyeAllowed();

    // --- privacy masks (CorvaneMediaPlayerMasking.cpp) ---------------------
    // Process-wide, set once at start-up by the program that tracks.
    static void setTrackerFactory(TrackerFactory factory);
    bool enableMaskingMode() const { return m_enableMaskingMode; }
    void setEnableMaskingMode(bool enable);
    bool maskPreviewOn() const { return m_maskPreviewOn; }
    void setMaskPreviewOn(bool enable);
    // Made at the first read; the player deletes it at its end.
    MaskItemListModel* maskItemListModel();
    bool isTracking() const { return m_isTracking; }
    ObjectTracker* tracker() const { return m_tracker.data(); }
    const MaskPainter& maskPainter() const { return m_maskPainter; }
    Q_INVOKABLE void addMask(int maskId, int maskType, QVector<qreal> rectCoordinates);
    Q_INVOKABLE void updateMask(int maskId, int maskType, QVector<qreal> rectCoordinates);
    Q_INVOKABLE void removeMask(int maskId, int maskType);
    Q_INVOKABLE void updateManualTrackingRect(int maskId, int maskType, QVector<qreal> rectCoordinates);
    Q_INVOKABLE void startTracking();
    Q_INVOKABLE void stopTracking();
    Q_INVOKABLE void switchTrackingType(int maskType);
    Q_INVOKABLE void setMaskPaintType(int paintType);
    Q_INVOKABLE void setMaskInclude(bool include);
    // A text that names no colour keeps the colour (and still announces it,
    // so a field showing it goes back to it).
    Q_INVOKABLE void setMaskRGBColor(QString hexColor);
    int maskPaintType() const { return m_maskPainter.paintType(); }
    bool maskInclude() const { return m_maskPainter.include(); }
    // "#RRGGBB".
    QString maskRGBColor() const;
    Q_INVOKABLE void setMaskMosaicCellSize(uchar size);
    Q_INVOKABLE void refreshMaskResult();
    // A rectangle as QML's mask overlay gets it: each of x, y, width and
    // height times the picture's size, rounded to an even pixel.
    static QRectF snapToEvenPixels(const QRectF& rect, const QSize& pictureSize);

    // --- masking export (CorvaneMediaPlayerMaskingExport.cpp) ------------
    Q_INVOKABLE void startMaskingExport(qlonglong startTime, qlonglong endTime, QString filePath, QString fileName,
                                        bool usePassword, QString password, bool useDigitalSignature);
    Q_INVOKABLE void stopMaskingExport();
    // What a masked export can cover: [start of the first recorded period,
    // end of the last] of the open local file (ms), empty without periods.
    Q_INVOKABLE QVariantList maskingExportSpan() const;
    MaskingExportProgressModel* maskingExportProgressModel() const { return m_maskingExportProgressModel.data(); }
    MaskingTranscoder* maskingTranscoder() const { return m_maskingTranscoder.get(); }

    // The recorded periods of an open local file (start ms -> end ms).
    QMap<qint64, qint64> localResourceTimeline() const;

    // Read-outs of presentation, for tests and the performance log.
    QVideoSurfaceFormat surfaceFormat() const { return m_surfaceFormat; }
    quint64 droppedFrames() const { return m_mailbox->droppedFrames(); }
    int surfaceStarts() const { return m_surfaceStarts; }

signals:
    void mediaSourceChanged();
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
    void supportDefogChanged();
    void supportSimpleFocusChanged();
    void supportAutoFocusChanged();
    void supportResetFocusChanged();
    void supportFocusChanged();
    void supportIrisChanged();
    void supportDurationChanged();
    void supportTimelineChanged();
    void supportSmartSearchChanged();
    void supportSmartSearchFilterChanged();
    void enablePtzChanged();
    void permissionPlaybackChanged();
    void permissionLocalRecordingChanged();
    void permissionPtzControlChanged();
    void permissionAudioInChanged();
    void permissionMicChanged();
    void supportMicChanged();
    void supportFisheyeDewarpChanged();
    void fisheyeLocationChanged();
    void fisheyeLensTypeChanged();
    void itemProfileChanged();
    void maxPtzPresetsChanged();
    void ptzPresetsChanged();
    void swingTypeChanged();
    void swingPanStartPresetChanged();
    void swingPanEndPresetChanged();
    void swingTiltStartPresetChanged();
    void swingTiltEndPresetChanged();
    void swingPanTiltStartPresetChanged();
    void swingPanTiltEndPresetChanged();
    void groupPresetsChanged();
    void tourPresetsChanged();
    void tracePresetsChanged();
    void positionChanged();
    void positionSecondsChanged();
    void durationChanged();
    void speedChanged();
    void seekableChanged();
    void keepOriginalSizeChanged();
    void pictureShownChanged();
    void playbackStateChanged();
    void statusChanged();
    void viewPortChanged();
    void enableAudioOutChanged();
    void micStatusChanged();
    void videoSizeChanged();
    void videoOutSizeChanged();
    void outputSizeChanged();
    void videoCodecChanged();
    void audioCodecChanged();
    void videoKbpsChanged();
    void videoFpsChanged();
    void videoProfileChanged();
    void videoBufferingCountChanged();
    void streamTypeChanged();
    void mediaIdChanged();
    void isSequenceChanged(bool isSequence);
    void deviceUsingSetupChanged();
    void subtitleChanged();

    void openResult(Corvane::Media::MediaControlBase::Error error);
    void closed();
    void playbackTimeChanged();
    void firstVideoFrame();
    void requestVideoOutputUpdate();
    void talkErrorResult(int errorCode);
    // After every snapshot attempt, from the worker that wrote it: success
    // and the folder (not the file).
    void imageSaved(bool result, QString path);
    void localRecordingStatusChanged();
    void localRecordingPathChanged();
    void enableFisheyeDewarpChanged();
    void fisheyeDewarpStatusChanged();
    void fisheyeViewModeChanged();
    void fisheyeRotationChanged();
    void fisheyeViewPositionChanged();
    void fisheyeViewPortChanged(QVector<qreal> positions);
    void dewarpSetupResult(int errorCode);
    void maskRectPositionChanged(QVariantMap maskRectMap);
    void showTrackingFailMessage();
    void isTrackingChanged();
    void enableMaskingModeChanged();
    void maskPreviewOnChanged();
    void maskPaintChanged();
    void maskingExportProgressModelChanged();

public slots:
    // --- open and close ---------------------------------------------------
    void setCameraType(Corvane::Media::CorvaneMediaParam::StreamType streamType, QString serviceId, QString deviceId,
                       QString channelId, QString sessionId = QString(), QString profileId = QString(),
                       qlonglong startTime = 0, qlonglong endTime = 0, int trackId = -1, float speed = 1.0f,
                       bool paused = false, QString posId = QString(), bool isPosPlayback = false);
    void setLocalResourceType(QUrl localResource);
    void setRefSourceType(Corvane::Media::FrameSourceBase* mediaSource, QUrl localResource);
    void open();
    void close();
    void connectToSource();
    void checkPassword(QString password);
    void changeCameraStream(Corvane::Media::CorvaneMediaParam::StreamType streamType, QString profileId = QString(),
                            qlonglong startTime = 0, qlonglong endTime = 0, int trackId = -1, float speed = 1.0f,
                            bool paused = false);
    void checkDualStream();
    bool hasControl() const { return !m_mediaControl.isNull(); }

    // --- presentation -----------------------------------------------------
    void onNewVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace);
    void onFilteredNewVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace);
    void onVideoSizeChanged();
    void onVideoOutSizeChanged();
    void updateSurfaceViewPort(QRectF normalizedRect);
    void updateOutputParam(double screenPixelRatio, int width, int height);

    // --- playback ---------------------------------------------------------
    void play();
    void pause();
    void seek(qlonglong playbackTimeMsec);
    void step(bool isForward);
    void updatePlaybackStatus(Corvane::Media::CorvaneMediaPlayer::PlaybackState state, float speed, int trackId,
                              bool playWait);
    void sleep(bool isOn);
    void onOpenResult(Corvane::Media::MediaControlBase::Error error);
    void onNewAudioFrame(Corvane::Media::AudioOutputFrameSharedPtr audioFrame);
    void onNewMetaFrame(Corvane::Media::MetaFrameSharedPtr metaFrame);
    QString getDateTime24h(qlonglong utcTimeMsec) const;

    // --- PTZ and talk -----------------------------------------------------
    void devicePtzContinuous(int pan, int tilt, int zoom);
    void devicePtzStop();
    void devicePtzPresetGet();
    void devicePtzPresetMove(int presetNumber);
    void devicePtzPresetDelete(int presetNumber);
    void devicePtzPresetAdd(int presetNumber, QString presetName);
    void devicePtzSwingGet();
    void devicePtzSwingMoveStop(int actionType);
    void devicePtzGroupGet();
    void devicePtzGroupMove(int groupNumber);
    void devicePtzGroupStop(int groupNumber);
    void devicePtzTourGet();
    void devicePtzTourMove();
    void devicePtzTourStop();
    void devicePtzTraceGet();
    void devicePtzTraceMove(int traceNumber);
    void devicePtzTraceStop(int traceNumber);
    void deviceFocusContinuous(int command);
    void deviceFocusModeControl(int focusMode);
    void deviceTalk(bool on);
    void setMicStatus(bool enable);
    void onTalkResult(bool on, bool result, int errorCode);
    void onMicStatusChanged();
    void onMicUnavilable();
    QList<int> getGroupKeyList() const;
    QList<int> getGroupPresetList(int groupNumberKey) const;

    // --- snapshot and local recording (CorvaneMediaPlayerSnapshot.cpp) ----
    // `image` is what QML grabbed from the tile, used only without a source.
    void saveSnapshot(QImage image);
    void imageToLocalFile(QImage image);
    void onLastOriginalVideoImage(QImage image);
    void setLocalRecording(bool recordingStart, QString fileName);
    void onLocalRecordingTimeout();

    // --- fisheye dewarping (CorvaneMediaPlayerFisheye.cpp) ---------------
    void udpateFisheyeDewarpOutputParam(int width, int height);
    void dewarpPtzContinuous(int viewIndex, int pan, int tilt, int zoom);
    void dewarpPtzStop(int viewIndex);
    void dewarpPtzZoom1x(int viewIndex);
    void dewarpPtzPointMove(int viewIndex, double x, double y);
    void dewarpPtzAreaMove(int viewIndex, double x, double y, double width, double height);
    void dewarpPtzAbsZoom(int viewIndex, double zoomValue);
    void setLocalFileFisheyeSettings(bool enable, QString lensType, int lensLocation, float rotation);
    void onFisheyeDewarpStatusChanged();
    void onFisheyeParamChanged();
    void onFisheyeRollAngleChanged();
    void onFisheyeViewPositionChanged(QVector<qreal> positions);
    void onDewarpSetupResult(int errorCode);

    // --- privacy masks (CorvaneMediaPlayerMasking.cpp) -------------------
    void onTrackedNewVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace,
                                QPair<int, QRectF> resultPair);
    void onAddManualTrackingResult();

private:
    MediaControlBase* makeControl(MediaControlChoice::Kind kind);
    // A recorded stream whose till text is asked for beside the video.
    bool isPosRequest() const;
    // Opens the till's text stream next to the video control.
    void openPosControl();
    void closePosControl();
    void disconnectSource();
    void updateSeekable();
    void deliverMailbox();
    void presentVideoFrame(const QVideoFrame& frame, qlonglong playbackTimeMsec, bool jpegColorSpace);
    void setPictureShown(bool shown);
    // Starts the surface for `frame` when its format changed; may replace the
    // frame by one of a format the surface accepts. False: nothing to show.
    bool checkSurfaceFormat(QVideoFrame& frame, bool jpegColorSpace);
    // The surface draws 32-bit RGB pictures only (the software renderer's
    // picture item): the source is asked to convert as it scales. Read from
    // the surface's formats when it is set, not for each picture.
    bool surfaceWantsRgb() const { return m_surfaceWantsRgb; }
    static bool drawsRgbOnly(const QAbstractVideoSurface* surface);
    void askSourceForRgb();
    bool startSurface(const QVideoSurfaceFormat& format);
    void applyViewPort(QVideoSurfaceFormat& format, const QSize& frameSize) const;
    // Builds or removes the dewarper after anything that can switch
    // dewarping on or off.
    void resetFisheyeDewarp();
    // Hands a decoded frame to the dewarper; false: not dewarping.
    bool routeToDewarper(const QVideoFrame& frame, qlonglong playbackTimeMsec, bool jpegColorSpace);
    bool isDewarping() const;
    // Builds the tracker in masking mode, removes it otherwise.
    void resetObjectTracker();
    // Hands a frame to the tracker in masking mode; false: not masking.
    bool routeToMasking(const QVideoFrame& frame, qlonglong playbackTimeMsec, bool jpegColorSpace);
    void switchToManualTracking();
    void switchToAutoTracking();
    void updateMaskPainterScale();
    // The picture's rectangle in pixels of videoOutSize, for logs and crops.
    QRect maskPixelRect(const QRectF& rect) const;
    void cropMaskImage(int maskId, const QRect& pixels);
    // The folder snapshots go to, and the device address their names carry
    // (none: no address is added).
    QString snapshotFolder() const;
    std::optional<QString> snapshotHostAddress() const;

    QAbstractVideoSurface* m_videoSurface = nullptr;
    bool m_surfaceWantsRgb = false;
    QVideoSurfaceFormat m_surfaceFormat{QSize(1, 1), QVideoFrame::Format_YUV420P};
    // Formats the surface refused, and what they became instead.
    QVideoFrame::PixelFormat m_refusedFormat = QVideoFrame::Format_Invalid;
    QPointer<MediaControlBase> m_mediaControl;
    // The till text stream of a POS playback (none otherwise).
    QPointer<MediaControlBase> m_posControl;
    QPointer<FrameSourceBase> m_mediaSource;
    std::vector<QMetaObject::Connection> m_sourceConnections;
    VideoFrameMailboxPtr m_mailbox;
    CorvaneMediaParam* m_mediaParam = nullptr;
    ControlFactory m_controlFactory;
    bool m_isRefSource = false;
    qint64 m_position = 0;
    qint64 m_positionSeconds = 0;
    bool m_seekable = false;
    int m_outputWidth = 1920;
    int m_outputHeight = 1080;
    double m_screenPixelRatio = 1.0;
    QRectF m_viewPort{0, 0, 1, 1};
    int m_requestedStreamType = 0;
    ItemProfile m_itemProfile = Auto;
    bool m_enableAudioOut = false;
    bool m_keepOriginalSize = false;
    bool m_pictureShown = false;
    QVideoFrame m_lastVideoFrame;
    bool m_firstVideoFrame = true;
    bool m_micStatus = false;
    bool m_isSequence = false;
    QString m_localResourcePassword;
    bool m_isAutoHighProfile = true;
    int m_surfaceStarts = 0;
    bool m_localRecordingStatus = false;
    QString m_localRecordingPath;
    // A snapshot asked the source for its original picture; the answer is
    // saved once (other players sharing the source asked nothing).
    bool m_snapshotPending = false;
    // Fisheye dewarping.
    bool m_enableFisheyeDewarp = false;
    int m_fisheyeViewMode = 0;
    float m_fisheyeRotation = 0.0f;
    QVector<qreal> m_fisheyeViewPosition;
    std::unique_ptr<ImvDewarp> m_dewarp;
    QSize m_dewarpOutSize{0, 0};
    // Privacy masks and tracking.
    bool m_enableMaskingMode = false;
    bool m_maskPreviewOn = false;
    QPointer<MaskItemListModel> m_maskItemListModel;
    QPointer<ObjectTracker> m_tracker;
    MaskPainter m_maskPainter;
    bool m_isTracking = false;
    int m_trackingMaskId = -1;
    int m_trackingMaskType = MaskItem::Auto;
    bool m_manualOverride = false;
    bool m_manualRectPending = false;
    int m_manualMaskId = -1;
    QRectF m_manualRect;
    QTimer m_manualTrackingTimer;
    // Masking export.
    std::unique_ptr<MaskingTranscoder> m_maskingTranscoder;
    QPointer<MaskingExportProgressModel> m_maskingExportProgressModel;
};

} // namespace Corvane::Media
