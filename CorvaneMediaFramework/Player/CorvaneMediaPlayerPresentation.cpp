// Frames to the video surface: routing, surface format, position, viewport.

#include "Player/CorvaneMediaPlayer.h"

#include "Decoder/VideoOutputParam.h"
#include "Log.h"

#include <QImage>
#include <QVideoFrame>

#include <cstring>

namespace Corvane::Media {

namespace {

constexpr const char* kCorvaneMediaPlayerPresentationTag = "[MediaPlayer] ";

// The format a surface gets when it refuses the decoder's one.
QVideoFrame::PixelFormat fallbackOf(QVideoFrame::PixelFormat format)
{
    switch (format) {
    case QVideoFrame::Format_NV12: return QVideoFrame::Format_YUV420P;
    case QVideoFrame::Format_BGRA32: return QVideoFrame::Format_ARGB32;
    default: return QVideoFrame::Format_Invalid;
    }
}

// One frame rewritten into the fallback format (a copy: only frames that
// were decoded before the source switched formats take this road).
QVideoFrame convertToFallback(QVideoFrame source)
{
    const QVideoFrame::PixelFormat target = fallbackOf(source.pixelFormat());
    if (target == QVideoFrame::Format_Invalid || !source.map(QAbstractVideoBuffer::ReadOnly))
        return QVideoFrame();
    const int w = source.width();
    const int h = source.height();
    QVideoFrame out;
    if (target == QVideoFrame::Format_YUV420P) {
        const int cw = (w + 1) / 2;
        const int ch = (h + 1) / 2;
        out = QVideoFrame(w * h + 2 * cw * ch, QSize(w, h), w, target);
        if (out.map(QAbstractVideoBuffer::WriteOnly)) {
            uchar* y = out.bits();
            uchar* u = y + w * h;
            uchar* v = u + cw * ch;
            for (int row = 0; row < h; ++row)
                std::memcpy(y + row * w, source.bits(0) + row * source.bytesPerLine(0), static_cast<size_t>(w));
            for (int row = 0; row < ch; ++row) {
                const uchar* uv = source.bits(1) + row * source.bytesPerLine(1);
                for (int col = 0; col < cw; ++col) {
                    u[row * cw + col] = uv[2 * col];
                    v[row * cw + col] = uv[2 * col + 1];
                }
            }
            out.unmap();
        }
    } else {
        // BGRA bytes are a little-endian ARGB32 word: same memory, other name.
        out = QVideoFrame(w * h * 4, QSize(w, h), w * 4, target);
        if (out.map(QAbstractVideoBuffer::WriteOnly)) {
            for (int row = 0; row < h; ++row)
                std::memcpy(out.bits() + row * w * 4, source.bits() + row * source.bytesPerLine(),
                            static_cast<size_t>(w) * 4);
            out.unmap();
        }
    }
    source.unmap();
    out.setStartTime(source.startTime());
    return out;
}

// A YUV picture as 32-bit RGB, for a surface that draws nothing else.
QVideoFrame rgbCopyOf(const QVideoFrame& source)
{
    const QImage image = source.image();
    if (image.isNull())
        return QVideoFrame();
    QVideoFrame out(image.convertToFormat(QImage::Format_RGB32));
    out.setStartTime(source.startTime());
    return out;
}

} // namespace

void CorvaneMediaPlayer::setVideoSurface(QAbstractVideoSurface* surface)
{
    CLOG_DEBUG(kCorvaneMediaPlayerPresentationTag, "setVideoSurface()");
    if (m_videoSurface && m_videoSurface != surface && m_videoSurface->isActive()) {
        CLOG_DEBUG(kCorvaneMediaPlayerPresentationTag, "setVideoSurface(), stop surface");
        m_videoSurface->stop();
    }
    m_videoSurface = surface;
    m_surfaceWantsRgb = drawsRgbOnly(surface);
    setPictureShown(false);
    m_refusedFormat = QVideoFrame::Format_Invalid;
    if (surfaceWantsRgb())
        askSourceForRgb();
}

bool CorvaneMediaPlayer::drawsRgbOnly(const QAbstractVideoSurface* surface)
{
    if (!surface)
        return false;
    const QList<QVideoFrame::PixelFormat> formats = surface->supportedPixelFormats();
    return !formats.isEmpty() && !formats.contains(QVideoFrame::Format_YUV420P)
           && !formats.contains(QVideoFrame::Format_NV12) && formats.contains(QVideoFrame::Format_BGRA32);
}

void CorvaneMediaPlayer::askSourceForRgb()
{
    // A zoom target shows its source's pictures as they come. A file edited
    // for privacy masks keeps its YUV pictures: the tracker follows their
    // luma plane and the preview paints their planes; each is turned into
    // RGB for the screen (checkSurfaceFormat).
    if (m_enableMaskingMode)
        return;
    if (m_mediaSource && !m_isRefSource)
        m_mediaSource->setOutputFormat(static_cast<int>(VideoOutputFormat::BGRA));
}

void CorvaneMediaPlayer::deliverMailbox()
{
    VideoFrameMailbox::Letter letter;
    if (m_mailbox->take(letter))
        onNewVideoFrame(std::move(letter.frame), letter.playbackTimeMsec, letter.jpegColorSpace);
}

void CorvaneMediaPlayer::onNewVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace)
{
    // The dewarper takes its frames here (it presents them itself, or hands
    // an untouched one straight back); so does the mask tracker.
    if (routeToDewarper(frame, playbackTimeMsec, jpegColorSpace))
        return;
    if (routeToMasking(frame, playbackTimeMsec, jpegColorSpace))
        return;
    presentVideoFrame(frame, playbackTimeMsec, jpegColorSpace);
}

void CorvaneMediaPlayer::onFilteredNewVideoFrame(QVideoFrame frame, qlonglong playbackTimeMsec, bool jpegColorSpace)
{
    // A dewarped picture of a new size announces it (videoOutSize reads it).
    if (m_dewarp && isDewarping() && frame.isValid() && frame.size() != m_dewarpOutSize) {
        m_dewarpOutSize = frame.size();
        emit videoOutSizeChanged();
    }
    presentVideoFrame(frame, playbackTimeMsec, jpegColorSpace);
}

void CorvaneMediaPlayer::setPictureShown(bool shown)
{
    if (shown == m_pictureShown)
        return;
    m_pictureShown = shown;
    emit pictureShownChanged();
}

void CorvaneMediaPlayer::presentVideoFrame(const QVideoFrame& given, qlonglong t, bool jpegColorSpace)
{
    if (!m_videoSurface)
        return;
    if (t != m_position) {
        m_position = t;
        emit positionChanged();
        const qint64 seconds = t / 1000;
        if (seconds != m_positionSeconds) {
            const qint64 old = m_positionSeconds;
            m_positionSeconds = seconds;
            emit positionSecondsChanged();
            if (m_seekable && qAbs(seconds - old) > 2)
                emit playbackTimeChanged();
        }
    }
    QVideoFrame frame = given;
    if (!checkSurfaceFormat(frame, jpegColorSpace))
        return;
    m_videoSurface->present(frame);
    setPictureShown(true);
    if (m_isRefSource)
        m_lastVideoFrame = frame;
    if (m_firstVideoFrame) {
        m_firstVideoFrame = false;
        emit firstVideoFrame();
    }
}

void CorvaneMediaPlayer::applyViewPort(QVideoSurfaceFormat& format, const QSize& size) const
{
    if (!m_isRefSource)
        return;
    const int w = size.width();
    const int h = size.height();
    format.setViewport(QRect(int(m_viewPort.x() * w), int(m_viewPort.y() * h), int(m_viewPort.width() * w),
                             int(m_viewPort.height() * h)));
}

bool CorvaneMediaPlayer::startSurface(const QVideoSurfaceFormat& format)
{
    ++m_surfaceStarts;
    return m_videoSurface->start(format);
}

bool CorvaneMediaPlayer::checkSurfaceFormat(QVideoFrame& frame, bool jpegColorSpace)
{
    if (m_refusedFormat != QVideoFrame::Format_Invalid && frame.pixelFormat() == m_refusedFormat)
        frame = convertToFallback(frame);
    else if (frame.pixelFormat() != QVideoFrame::Format_BGRA32 && surfaceWantsRgb())
        // The source was asked for RGB; a picture decoded before it heard,
        // or one it keeps in YUV (privacy masks are painted on the planes),
        // is turned into RGB here rather than left undrawn.
        frame = rgbCopyOf(frame);
    if (!frame.isValid())
        return false;
    const auto colorSpace = jpegColorSpace ? QVideoSurfaceFormat::YCbCr_JPEG : QVideoSurfaceFormat::YCbCr_Undefined;
    if (m_videoSurface->isActive() && m_surfaceFormat.frameSize() == frame.size()
        && m_surfaceFormat.pixelFormat() == frame.pixelFormat() && m_surfaceFormat.yCbCrColorSpace() == colorSpace)
        return true;

    CLOG_DEBUG(kCorvaneMediaPlayerPresentationTag, "checkSurfaceFormat() change surface format!!, {}x{},{}, isRef={}", frame.width(), frame.height(),
               static_cast<int>(frame.pixelFormat()), m_isRefSource);
    if (m_videoSurface->isActive()) {
        CLOG_DEBUG(kCorvaneMediaPlayerPresentationTag, "STOP SURFACE");
        m_videoSurface->stop();
    }
    auto makeFormat = [&](const QVideoFrame& f) {
        QVideoSurfaceFormat format(f.size(), f.pixelFormat());
        if (jpegColorSpace)
            format.setYCbCrColorSpace(QVideoSurfaceFormat::YCbCr_JPEG);
        applyViewPort(format, f.size());
        return format;
    };
    m_surfaceFormat = makeFormat(frame);
    if (startSurface(m_surfaceFormat))
        return true;

    // A surface that draws RGB only gets RGB from the source from now on;
    // a picture decoded before the source heard it is dropped.
    const QVideoFrame::PixelFormat refused = frame.pixelFormat();
    if (refused != QVideoFrame::Format_BGRA32 && surfaceWantsRgb()) {
        askSourceForRgb();
        return false;
    }
    // A surface that refuses NV12 or BGRA would stay black: fall back to the
    // planar or ARGB form, and ask the source to decode into it from now on.
    if (fallbackOf(refused) == QVideoFrame::Format_Invalid) {
        CLOG_WARN(kCorvaneMediaPlayerPresentationTag, "checkSurfaceFormat(), the surface refused format {}", static_cast<int>(refused));
        return false;
    }
    CLOG_INFO(kCorvaneMediaPlayerPresentationTag, "checkSurfaceFormat(), the surface refused format {}, falling back to {}",
              static_cast<int>(refused), static_cast<int>(fallbackOf(refused)));
    m_refusedFormat = refused;
    if (refused == QVideoFrame::Format_NV12 && m_mediaSource && !m_isRefSource)
        m_mediaSource->setOutputFormat(static_cast<int>(VideoOutputFormat::YUV420P));
    frame = convertToFallback(frame);
    if (!frame.isValid())
        return false;
    m_surfaceFormat = makeFormat(frame);
    if (startSurface(m_surfaceFormat))
        return true;
    CLOG_WARN(kCorvaneMediaPlayerPresentationTag, "checkSurfaceFormat(), the surface refused format {} too", static_cast<int>(frame.pixelFormat()));
    return false;
}

void CorvaneMediaPlayer::updateOutputParam(double screenPixelRatio, int width, int height)
{
    CLOG_DEBUG(kCorvaneMediaPlayerPresentationTag, "updateOutputParam()::pixelRatio={}, width={}, height={}", screenPixelRatio, width, height);
    const bool changed = width != m_outputWidth || height != m_outputHeight;
    m_outputWidth = width;
    m_outputHeight = height;
    if (screenPixelRatio > 0)
        m_screenPixelRatio = screenPixelRatio;
    if (m_mediaControl)
        m_mediaControl->updateOutputParam(m_screenPixelRatio, m_outputWidth, m_outputHeight);
    if (changed)
        emit outputSizeChanged();
}

void CorvaneMediaPlayer::setKeepOriginalSize(bool keep)
{
    if (keep != m_keepOriginalSize) {
        CLOG_DEBUG(kCorvaneMediaPlayerPresentationTag, "setKeepOriginalSize():: keep={}, isRefSource={}, controlReady={}", keep, m_isRefSource,
                   !m_mediaControl.isNull());
        m_keepOriginalSize = keep;
        emit keepOriginalSizeChanged();
    }
    if (m_mediaControl)
        m_mediaControl->setKeepOriginalSize(keep);
}

void CorvaneMediaPlayer::setViewPort(const QRectF& rect)
{
    if (rect == m_viewPort)
        return;
    m_viewPort = rect;
    emit viewPortChanged();
}

void CorvaneMediaPlayer::updateSurfaceViewPort(QRectF normalizedRect)
{
    if (!m_isRefSource)
        return;
    if (normalizedRect != m_viewPort) {
        m_viewPort = normalizedRect;
        emit viewPortChanged();
    }
    if (!m_videoSurface || !m_videoSurface->isActive() || !m_lastVideoFrame.isValid())
        return;
    // Shown again at once so that a dragged zoom area follows while paused.
    m_videoSurface->stop();
    applyViewPort(m_surfaceFormat, m_lastVideoFrame.size());
    if (!startSurface(m_surfaceFormat))
        return;
    m_videoSurface->present(m_lastVideoFrame);
    emit requestVideoOutputUpdate();
}

QSize CorvaneMediaPlayer::videoOutSize() const
{
    if (m_dewarp && isDewarping())
        return m_dewarpOutSize;
    return m_mediaSource ? m_mediaSource->videoOutSize() : QSize(0, 0);
}

void CorvaneMediaPlayer::onVideoSizeChanged()
{
    emit videoSizeChanged();
}

void CorvaneMediaPlayer::onVideoOutSizeChanged()
{
    updateMaskPainterScale();
    emit videoOutSizeChanged();
}

} // namespace Corvane::Media
