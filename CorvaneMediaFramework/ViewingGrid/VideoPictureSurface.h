#pragma once

#include <QAbstractVideoSurface>
#include <QList>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <functional>

class QImage;

namespace Corvane::Media {

// The surface a VideoPicture gives its player: it takes 32-bit RGB pictures
// in memory (the decoder converts while it scales), keeps the newest one
// and says when it changed. A picture that a newer one replaces before it
// is drawn is dropped, not queued. GUI thread only, as the player presents
// there.
class VideoPictureSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    explicit VideoPictureSurface(QObject* parent = nullptr);

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType type = QAbstractVideoBuffer::NoHandle) const override;
    bool start(const QVideoSurfaceFormat& format) override;
    void stop() override;
    bool present(const QVideoFrame& frame) override;

    // The newest picture (invalid when none), and the part of it to show:
    // the format's viewport where it lies inside the picture, else all of it.
    const QVideoFrame& frame() const { return m_frame; }
    QRect shownRect() const;
    // The newest picture as an opaque 32-bit image over the frame's own
    // memory, no copy (null when there is none or it cannot be read).
    QImage image() const;

    // Called after each change of the picture or of its format.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    QVideoFrame m_frame;
    std::function<void()> m_changed;
};

} // namespace Corvane::Media
