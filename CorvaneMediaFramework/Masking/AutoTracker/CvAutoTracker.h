#pragma once

#include "Masking/ObjectTracker.h"

#include <QObject>
#include <QPair>
#include <QRectF>
#include <QVideoFrame>

#include <memory>
#include <mutex>

namespace cv {
class Mat;
class Tracker;
}

namespace Corvane::Media {

// Makes an automatic mask follow the object under it. Every picture pushed in
// comes back through `newVideoFrame`, with the tracked rectangle (fractions of
// the picture) while tracking, else with (-1, null). The work runs on a worker
// of the media thread pool with OpenCV's CSRT tracker on the luma plane,
// wrapped without a copy. The GUI thread only sets requests and fills the
// one-picture slot, so tracking never builds a backlog: a newer picture
// replaces one the worker has not taken yet.
//
// Pictures of every 4:2:0 layout are tracked, limited or full range (the
// JPEG flag), and 32-bit RGB ones on a grey copy; others pass through with
// (-1, null). A start box that has no
// area inside the picture, or an OpenCV failure, loses the target: results
// are (-1, null) until the next init request.
class CvAutoTracker : public ObjectTracker
{
    Q_OBJECT
public:
    explicit CvAutoTracker(QObject* parent = nullptr);
    ~CvAutoTracker() override;

    // True for the pixel layouts whose first plane is a whole 8-bit luma
    // plane (every 4:2:0 layout, limited or full range): those are tracked.
    static bool hasLumaPlane(QVideoFrame::PixelFormat format);
    // True for the 32-bit RGB layouts (bytes B, G, R, A), which a surface
    // drawn without a graphics device takes: tracked on their grey copy.
    static bool isRgbPicture(QVideoFrame::PixelFormat format);

    // Track mask `maskId` from `rect` at the next picture.
    void InitTracker(int maskId, const QRectF& rect) override;
    // Pause: pictures pass through without a result until the next init.
    void RestTracker() override;
    void startTracking() override;
    void stopTracking() override;
    void pushVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace) override;

protected:
    void loopTask() override;

private:
    Result onNewVideoFrame(QVideoFrame& frame);

    std::mutex m_mutex;
    // Guarded by m_mutex.
    int m_maskId = -1;
    QRectF m_startRect;
    bool m_initRequest = false;
    bool m_resetRequest = false;
    bool m_startRequest = false;
    bool m_stopRequest = false;
    QVideoFrame m_frame;
    qlonglong m_playbackTimeMsec = 0;
    bool m_jpegColorSpace = false;
    bool m_newFrame = false;

    // The worker's alone.
    bool m_tracking = false;
    bool m_isInitialized = false;
    bool m_paused = false;
    int m_trackedMaskId = -1;
    QRectF m_trackedStartRect;
    std::shared_ptr<cv::Tracker> m_tracker; // a CSRT tracker
    std::shared_ptr<cv::Mat> m_grey;        // the grey copy of an RGB picture
};

} // namespace Corvane::Media
