#include "Masking/AutoTracker/CvAutoTracker.h"

#include "Log.h"

#include <QMetaType>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/tracking.hpp>

#include <algorithm>
#include <chrono>
#include <exception>

namespace Corvane::Media {

namespace {
constexpr const char* kCvAutoTrackerTag = "[CvAutoTracker] ";
} // namespace

CvAutoTracker::CvAutoTracker(QObject* parent)
    : ObjectTracker(parent)
{
    CLOG_DEBUG(kCvAutoTrackerTag, "CvAutoTracker::CvAutoTracker()");
    qRegisterMetaType<QVideoFrame>();
    qRegisterMetaType<QPair<int, QRectF>>("QPair<int,QRectF>");
}

CvAutoTracker::~CvAutoTracker()
{
    CLOG_DEBUG(kCvAutoTrackerTag, "CvAutoTracker::~CvAutoTracker()");
    stop();
    disconnect();
    m_tracker.reset();
}

bool CvAutoTracker::hasLumaPlane(QVideoFrame::PixelFormat format)
{
    switch (format) {
    // The 4:2:0 layouts: planar (U then V, or V then U), the two-plane
    // interleaved chroma of hardware decoders, and the IMC layouts. Each
    // starts with a whole luma plane of bytesPerLine(0) a row.
    case QVideoFrame::Format_YUV420P:
    case QVideoFrame::Format_YV12:
    case QVideoFrame::Format_NV12:
    case QVideoFrame::Format_NV21:
    case QVideoFrame::Format_IMC1:
    case QVideoFrame::Format_IMC2:
    case QVideoFrame::Format_IMC3:
    case QVideoFrame::Format_IMC4:
        return true;
    default:
        return false;
    }
}

bool CvAutoTracker::isRgbPicture(QVideoFrame::PixelFormat format)
{
    // Bytes B, G, R, A in memory (Qt's 32-bit RGB forms on this byte order).
    return format == QVideoFrame::Format_BGRA32 || format == QVideoFrame::Format_RGB32
           || format == QVideoFrame::Format_ARGB32;
}

void CvAutoTracker::InitTracker(int maskId, const QRectF& rect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CLOG_DEBUG(kCvAutoTrackerTag, "CvAutoTracker::InitTracker()");
    m_maskId = maskId;
    m_startRect = rect;
    m_initRequest = true;
}

void CvAutoTracker::RestTracker()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CLOG_DEBUG(kCvAutoTrackerTag, "CvAutoTracker::RestTracker()");
    m_resetRequest = true;
}

void CvAutoTracker::startTracking()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_startRequest = true;
}

void CvAutoTracker::stopTracking()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequest = true;
}

void CvAutoTracker::pushVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = frame;
    m_playbackTimeMsec = playbackTimeMsec;
    m_jpegColorSpace = jpegColorSpace;
    m_newFrame = true;
}

void CvAutoTracker::loopTask()
{
    idleWait(std::chrono::milliseconds(1));
    QVideoFrame frame;
    qlonglong time = 0;
    bool jpeg = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_startRequest) {
            m_startRequest = false;
            m_tracking = true;
        }
        if (m_stopRequest) {
            m_stopRequest = false;
            m_tracking = false;
        }
        if (m_initRequest) {
            m_initRequest = false;
            m_paused = false;
            m_isInitialized = true;
            m_trackedMaskId = m_maskId;
            m_trackedStartRect = m_startRect;
        }
        if (m_resetRequest) {
            m_resetRequest = false;
            m_paused = true;
        }
        if (!m_newFrame || !m_frame.isValid())
            return;
        frame = m_frame;
        time = m_playbackTimeMsec;
        jpeg = m_jpegColorSpace;
        m_newFrame = false;
    }
    Result result(kNotFollowing, QRectF());
    // Full-range (JPEG) pictures track as well as limited-range ones: the
    // tracker needs only the picture's shapes, not its levels.
    if (m_tracking && !m_paused)
        result = hasLumaPlane(frame.pixelFormat()) || isRgbPicture(frame.pixelFormat()) ? onNewVideoFrame(frame)
                                                                                         : Result(-1, QRectF());
    emit newVideoFrame(frame, time, jpeg, result);
}

CvAutoTracker::Result CvAutoTracker::onNewVideoFrame(QVideoFrame& frame)
{
    Result result(-1, QRectF());
    if (!frame.map(QAbstractVideoBuffer::ReadOnly))
        return result;
    const int width = frame.width();
    const int height = frame.height();
    const int line = frame.bytesPerLine(0);
    uchar* bits = frame.bits(0);
    const bool rgb = isRgbPicture(frame.pixelFormat());
    // The first plane must be all there before it is wrapped.
    if (frame.mappedBytes() <= 0 || line <= 0 || !bits || width <= 0 || height <= 0
        || qint64(line) * height > frame.mappedBytes() || (rgb && qint64(line) < qint64(width) * 4)) {
        frame.unmap();
        return result;
    }
    try {
        // A 4:2:0 picture is tracked on its luma plane in place; a 32-bit
        // RGB one (what a software-drawn surface takes) on its grey copy.
        cv::Mat plane;
        int columns = std::min(width, line);
        if (rgb) {
            if (!m_grey)
                m_grey = std::make_shared<cv::Mat>();
            cv::cvtColor(cv::Mat(height, width, CV_8UC4, bits, static_cast<size_t>(line)), *m_grey,
                         cv::COLOR_BGRA2GRAY);
            plane = *m_grey;
            columns = width;
        } else {
            plane = cv::Mat(height, line, CV_8UC1, bits, static_cast<size_t>(line));
        }
        if (m_isInitialized) {
            CLOG_DEBUG(kCvAutoTrackerTag, "CvAutoTracker::onNewVideoFrame() m_isInitialized is True");
            m_isInitialized = false;
            m_tracker.reset();
            // The start box, clipped to the picture; one without area there
            // cannot be tracked, so the target is lost until the next init.
            const cv::Rect box = cv::Rect(static_cast<int>(m_trackedStartRect.x() * width),
                                          static_cast<int>(m_trackedStartRect.y() * height),
                                          static_cast<int>(m_trackedStartRect.width() * width),
                                          static_cast<int>(m_trackedStartRect.height() * height))
                                 & cv::Rect(0, 0, columns, height);
            if (box.empty()) {
                CLOG_WARN(kCvAutoTrackerTag, "CvAutoTracker::onNewVideoFrame() start box of mask {} lies outside the {}x{} picture",
                          m_trackedMaskId, width, height);
            } else {
                m_tracker = cv::TrackerCSRT::create();
                m_tracker->init(plane, box);
            }
        }
        if (m_tracker) {
            cv::Rect box;
            const bool isTracked = m_tracker->update(plane, box);
            if (isTracked)
                result = Result(m_trackedMaskId, QRectF(double(box.x) / width, double(box.y) / height,
                                                       double(box.width) / width, double(box.height) / height));
            else
                CLOG_DEBUG(kCvAutoTrackerTag, "CvAutoTracker::onNewVideoFrame() isTracked : {}", isTracked);
        }
    } catch (const std::exception& e) {
        // cv::Exception among them: the target is lost, the worker goes on.
        CLOG_WARN(kCvAutoTrackerTag, "CvAutoTracker::onNewVideoFrame() tracker failed for mask {}: {}", m_trackedMaskId, e.what());
        m_tracker.reset();
        result = Result(-1, QRectF());
    }
    frame.unmap();
    return result;
}

} // namespace Corvane::Media
