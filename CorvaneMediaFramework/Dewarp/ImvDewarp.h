#pragma once

#include "Decoder/VideoOutputFrame.h"
#include "Dewarp/ImvCameraInterface.h"
#include "Runnable/MediaRunnable.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QVideoFrame>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Corvane::Media {

// Turns a fisheye camera's circular picture into one or four perspective
// views or a panorama and steers those views (dewarped PTZ) without any
// command to the camera. One player owns it: the player hands it every
// decoded frame and presents the dewarped frames it emits.
//
// Threads: the request operations (and initialize, before start) are called
// on the player's thread and only record under one mutex; the loop runs on
// a media-pool thread and is the only user of the engine. Signals are emitted
// on the loop thread; every emitted frame owns its picture.
class ImvDewarp : public QObject, public MediaRunnable
{
    Q_OBJECT

public:
    enum FisheyeViewMode { V_Original = 0, V_Single = 1, V_Quad = 2, V_Panorama = 3 };
    enum FisheyeLensLocation { L_Ceiling = 0, L_Wall = 1, L_Ground = 2 };

    // One row of the lens table: a camera model name and its engine code.
    struct LensRow
    {
        const char* lensType;
        const char* lensCode;
        bool fullResetup; // rebuild the engine on every input size change
    };
    static const LensRow* lensTable(int& rows);
    // The code of a lens type (exact, case-sensitive), or the default code.
    static const char* lensCodeOf(const QString& lensType, bool* fullResetup = nullptr);
    // The output picture size for a display size (see calculateOutSize).
    static void calculateOutSize(int inputWidth, int inputHeight, int displayWidth, int displayHeight,
                                 double screenRatio, int viewMode, int location, int& outWidth, int& outHeight);
    // The signed way from start to target, the short way round a full circle.
    static float calcuateDistance(float start, float target, float rangeMin, float rangeMax);

    ImvDewarp();
    ~ImvDewarp() override;

    void initialize(int location, const QString& mediaName, int viewMode, const QString& lensType, double screenRatio,
                    int displayWidth, int displayHeight, bool zoomTarget, float rotation);

    void keepVideoFrame(const QVideoFrame& frame, qlonglong playbackTimeMsec, bool jpegColorSpace);
    void pushVideoFrame(const QVideoFrame& frame, qlonglong playbackTimeMsec, bool jpegColorSpace);
    void setViewMode(int viewMode);
    void setViewPort(const QRectF& viewPort);
    void setFisheyeDewarpOutputParam(int width, int height);
    void setFisheyeParam(const QString& lensType, int lensLocation);
    void setRotation(float rotation);
    void setViewPosition(const QVector<qreal>& positions);
    void sleep(bool isOn);
    void ptzContinuous(int viewIndex, int pan, int tilt, int zoom);
    void ptzStop(int viewIndex);
    void ptzZoom1x(int viewIndex);
    void ptzPointMove(int viewIndex, double x, double y);
    void ptzAreaMove(int viewIndex, double x, double y, double width, double height);
    void ptzAbsZoom(int viewIndex, double zoom);

    // Read-outs for tests (loop thread state; read once the loop is idle).
    int animationIntervalUs() const { return m_animationIntervalUs; }
    QString mediaName() const { return m_mediaName; }
    int appliedViewMode() const { return m_viewMode; }
    int engineThreadCount() const { return m_engine ? m_engine->threadCount() : 0; }
    int engineTableBuilds() const { return m_engine ? m_engine->tableBuilds() : 0; }
    // Absolute moves whose end position has been reported (any thread).
    int finishedAbsoluteMoves() const;

signals:
    void newVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace = false);
    void setupResult(int errorCode);
    void fisheyeViewPositionChanged(QVector<qreal> positions);
    void fisheyeViewPortChanged(QVector<qreal> positions);

protected:
    void loopTask() override;

private:
    enum AbsoluteKind { NoAbsolute = 0, Zoom1x, PointMove, AreaMove, AbsZoom };
    struct Continuous
    {
        bool moving = false;
        int pan = 0, tilt = 0, zoom = 0;
        int viewIndex = 1;
    };
    struct Absolute
    {
        AbsoluteKind kind = NoAbsolute;
        float x = 0, y = 0, width = 0, height = 0, zoom = 0;
        int viewIndex = 1;
    };
    struct Taken
    {
        bool frame = false, viewPort = false, viewMode = false, outputSize = false, continuous = false, lens = false,
             rotation = false, positions = false;
        Absolute absolute;
        double tickSeconds = 0;
        bool tick = false;
    };

    Taken takeRequests();
    void reset(const QVideoFrame& frame);
    void resetOutputVideoParam();
    void setThreadCount(int width);
    void resetViewPosition();
    void setCameraRotationRoll();
    void startAbsoluteMove(const Absolute& request);
    // True when this step ended the move at its target.
    bool stepAbsoluteMove();
    void emitViewPortPolygon();
    // The input point an output point shows; for one that sees past the lens,
    // the lens-circle point met on the way from its view's centre (cx, cy).
    bool viewPortPoint(int x, int y, int cx, int cy, double& ix, double& iy) const;
    bool lookUpOutputPoint(int x, int y, double& ix, double& iy, bool& outside) const;
    void emitViewPositions();
    int viewTypeOf(int viewMode) const;
    bool allocateOutput(VideoOutputFrameSharedPtr& picture, int width, int height) const;
    void pointAt(IMV_Buffer& buffer, const VideoOutputFrame& picture) const;
    bool fullResetup() const;
    void logStat(int64_t elapsedMs);

    using Clock = std::chrono::steady_clock;

    // --- pending requests (request mutex) ---------------------------------
    mutable std::mutex m_requestMutex;
    QVideoFrame m_reqFrame;
    qlonglong m_reqTime = 0;
    bool m_reqJpeg = false;
    bool m_reqNewFrame = false;
    QRectF m_reqViewPort;
    bool m_reqViewPortChanged = false;
    int m_reqViewMode = V_Original;
    bool m_reqViewModeChanged = false;
    int m_reqOutWidth = 0, m_reqOutHeight = 0;
    bool m_reqOutputChanged = false;
    Continuous m_reqContinuous;
    bool m_reqContinuousChanged = false;
    Absolute m_reqAbsolute;
    bool m_reqAbsoluteChanged = false;
    QString m_reqLensType;
    int m_reqLocation = L_Ceiling;
    bool m_reqLensChanged = false;
    float m_reqRotation = 0;
    bool m_reqRotationChanged = false;
    QVector<qreal> m_reqPositions;
    bool m_reqPositionsChanged = false;
    bool m_reqSleep = false;
    bool m_reqSleepChanged = false;
    // The continuous clock (also reset by an absolute move).
    int64_t m_accumulatedUs = 0;
    Clock::time_point m_lastTick = Clock::now();
    // The absolute move in progress (its clock advances under the mutex).
    bool m_absoluteActive = false;
    int64_t m_absoluteElapsedUs = 0;
    int m_finishedAbsoluteMoves = 0;

    // --- applied state (loop thread) ----------------------------------------
    QString m_mediaName;
    int m_location = L_Ceiling;
    QString m_lensType;
    int m_viewMode = V_Original;
    double m_screenRatio = 1.0;
    int m_displayWidth = 1920, m_displayHeight = 1080;
    bool m_zoomTarget = false;
    float m_rotation = 0;
    bool m_sleep = false;
    QRectF m_viewPort;
    QVector<qreal> m_positions;
    Continuous m_continuous;
    int m_animationIntervalUs = 33000;

    QVideoFrame m_frame;
    qlonglong m_frameTime = 0;
    bool m_frameJpeg = false;

    std::unique_ptr<IMV_CameraInterface> m_engine;
    IMV_Buffer m_inBuf;
    IMV_Buffer m_outBuf;
    VideoOutputFrameSharedPtr m_outPicture;
    QVideoFrame::PixelFormat m_setupFormat = QVideoFrame::Format_Invalid;
    int m_setupResultCode = -1;
    int m_updateFailures = 0;

    // Absolute move being animated.
    int m_moveView = 1;
    int64_t m_moveDurationUs = 0;
    float m_startPan = 0, m_startTilt = 0, m_startZoom = 0;
    float m_targetPan = 0, m_targetTilt = 0, m_targetZoom = 0;
    float m_diffPan = 0, m_diffTilt = 0, m_diffZoom = 0;

    // Statistics.
    int m_statCount = 0;
    int64_t m_statTotalMs = 0;
    int64_t m_statMaxMs = 0;
};

} // namespace Corvane::Media
