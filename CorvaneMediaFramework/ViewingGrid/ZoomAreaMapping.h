#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>

namespace Corvane::Media {

// A zoom area lives in two spaces: on screen, relative to the source's
// content rectangle (which shows the picture rotated), and as a normalised
// rectangle of the unrotated source picture (what a zoom target stores as
// its viewPort). These functions convert between the two for rotations of
// 0, 90, 180 and 270 degrees and check an edit of the frame.
class ZoomAreaMapping : public QObject
{
    Q_OBJECT
public:
    static constexpr double kMinFrameSize = 16;

    using QObject::QObject;

    // Screen rectangle relative to the content rectangle -> normalised.
    Q_INVOKABLE static QRectF normalize(const QRectF& screen, const QSizeF& content, int rotation);
    // Normalised -> screen rectangle relative to the content rectangle.
    Q_INVOKABLE static QRectF toScreen(const QRectF& normalized, const QSizeF& content, int rotation);
    // A new zoom area: a third of the content in each direction, centred.
    Q_INVOKABLE static QRectF initialFrame(const QSizeF& content);
    // Whether a moved or resized frame may be taken: at least 16 px each
    // way, left and top edges inside (above 0), right and bottom edges not
    // past the content.
    Q_INVOKABLE static bool acceptFrame(const QRectF& screen, const QSizeF& content);
    // The frame scaled about its centre for one wheel event (angleY in
    // eighths of a degree); turning away from the user shrinks it.
    Q_INVOKABLE static QRectF wheelScaled(const QRectF& screen, int angleY);
};

} // namespace Corvane::Media
