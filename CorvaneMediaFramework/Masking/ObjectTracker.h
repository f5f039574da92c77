#pragma once

#include "Runnable/MediaRunnable.h"

#include <QObject>
#include <QPair>
#include <QRectF>
#include <QVideoFrame>

namespace Corvane::Media {

// What the player asks of an object tracker in masking mode: every picture
// pushed in comes back through `newVideoFrame` with the tracked rectangle
// (fractions of the picture) while an object is followed, (-1, null) when the
// followed object is lost, and (kNotFollowing, null) when the tracker
// followed nothing as it took the picture (before it started or was
// initialised, after a stop, or paused until the next init). A result of the
// last kind may still be queued when the player starts a track: it says
// nothing about the new track.
// The tracker itself (OpenCV's CSRT, CvAutoTracker) is a library of its own,
// so that programs that never track do not link OpenCV's tracking module; the
// program that tracks hands the player a factory
// (CorvaneMediaPlayer::setTrackerFactory). The request operations only take
// the tracker's own lock and may be called from the GUI thread at any time.
class ObjectTracker : public QObject, public MediaRunnable
{
    Q_OBJECT
public:
    using Result = QPair<int, QRectF>;
    static constexpr int kNotFollowing = -2;

    explicit ObjectTracker(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // Follow mask `maskId` from `rect` at the next picture.
    virtual void InitTracker(int maskId, const QRectF& rect) = 0;
    // Pause following until the next init; pictures still come back.
    virtual void RestTracker() = 0;
    virtual void startTracking() = 0;
    virtual void stopTracking() = 0;
    virtual void pushVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace) = 0;

signals:
    void newVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace,
                       QPair<int, QRectF> resultMap);
};

} // namespace Corvane::Media
