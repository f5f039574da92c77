#include "VideoPictureSurface.h"

#include <QImage>
#include <QRect>
#include <QtEndian>

namespace Corvane::Media {

namespace {

// Bytes B, G, R, A: the decoder's BGRA pictures, and Qt's 32-bit RGB forms on
// a little-endian machine.
bool isSupported(QVideoFrame::PixelFormat format)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return format == QVideoFrame::Format_RGB32 || format == QVideoFrame::Format_ARGB32
           || format == QVideoFrame::Format_BGRA32;
#else
    return format == QVideoFrame::Format_RGB32 || format == QVideoFrame::Format_ARGB32;
#endif
}

} // namespace

VideoPictureSurface::VideoPictureSurface(QObject* parent)
    : QAbstractVideoSurface(parent)
{
}

QList<QVideoFrame::PixelFormat> VideoPictureSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_BGRA32};
#else
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32};
#endif
}

bool VideoPictureSurface::start(const QVideoSurfaceFormat& format)
{
    if (format.handleType() != QAbstractVideoBuffer::NoHandle || !isSupported(format.pixelFormat())
        || format.frameSize().isEmpty()) {
        setError(UnsupportedFormatError);
        return false;
    }
    m_frame = QVideoFrame();
    const bool started = QAbstractVideoSurface::start(format);
    changed();
    return started;
}

void VideoPictureSurface::stop()
{
    m_frame = QVideoFrame();
    QAbstractVideoSurface::stop();
    changed();
}

bool VideoPictureSurface::present(const QVideoFrame& frame)
{
    if (!isActive() || frame.handleType() != QAbstractVideoBuffer::NoHandle || !isSupported(frame.pixelFormat())
        || frame.size() != surfaceFormat().frameSize()) {
        setError(IncorrectFormatError);
        return false;
    }
    m_frame = frame;
    changed();
    return true;
}

QRect VideoPictureSurface::shownRect() const
{
    const QRect whole(QPoint(0, 0), surfaceFormat().frameSize());
    const QRect viewport = surfaceFormat().viewport();
    return viewport.isValid() && whole.contains(viewport) ? viewport : whole;
}

QImage VideoPictureSurface::image() const
{
    if (!m_frame.isValid())
        return QImage();
    // The image reads the frame's own memory; the frame stays mapped, and
    // alive, until the last copy of the image goes.
    auto* held = new QVideoFrame(m_frame);
    if (!held->map(QAbstractVideoBuffer::ReadOnly) || !held->bits() || held->bytesPerLine() < held->width() * 4) {
        if (held->isMapped())
            held->unmap();
        delete held;
        return QImage();
    }
    return QImage(
        held->bits(), held->width(), held->height(), held->bytesPerLine(), QImage::Format_RGB32,
        [](void* frame) {
            auto* mapped = static_cast<QVideoFrame*>(frame);
            mapped->unmap();
            delete mapped;
        },
        held);
}

void VideoPictureSurface::changed()
{
    if (m_changed)
        m_changed();
}

} // namespace Corvane::Media
