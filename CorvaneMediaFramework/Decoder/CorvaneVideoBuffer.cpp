#include "Decoder/CorvaneVideoBuffer.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

namespace Corvane::Media {

CorvaneVideoBuffer::CorvaneVideoBuffer()
    : QAbstractPlanarVideoBuffer(NoHandle)
{
}

CorvaneVideoBuffer::~CorvaneVideoBuffer()
{
    freePlanes();
}

void CorvaneVideoBuffer::freePlanes()
{
    if (m_shared)
        m_shared.reset();
    else if (m_planes[0])
        av_freep(&m_planes[0]);
    for (auto& plane : m_planes)
        plane = nullptr;
}

QVideoFrame::PixelFormat CorvaneVideoBuffer::toQtPixelFormat(int format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P: return QVideoFrame::Format_YUV420P;
    case AV_PIX_FMT_NV12: return QVideoFrame::Format_NV12;
    case AV_PIX_FMT_BGRA: return QVideoFrame::Format_BGRA32;
    default: return QVideoFrame::Format_Invalid;
    }
}

void CorvaneVideoBuffer::setFrame(const std::shared_ptr<VideoOutputFrame>& frame)
{
    if (!frame)
        return;
    freePlanes();
    m_timestamp = frame->timestamp;
    for (int i = 0; i < 4; ++i) {
        m_planes[i] = frame->planes[i];
        m_lineSizes[i] = frame->lineSizes[i];
    }
    m_planeCount = frame->planeCount;
    m_numBytes = static_cast<int>(frame->bufferSize);
    m_pixelFormat = toQtPixelFormat(frame->pixelFormat);
    m_shared = std::move(frame->shared);
    frame->planes[0] = nullptr; // the buffer frees the memory now
}

void CorvaneVideoBuffer::copyFrame(const std::shared_ptr<VideoOutputFrame>& frame)
{
    if (!frame || !frame->planes[0])
        return;
    freePlanes();
    m_timestamp = frame->timestamp;
    const auto format = static_cast<AVPixelFormat>(frame->pixelFormat);
    const int size = av_image_alloc(m_planes, m_lineSizes, frame->width, frame->height, format, 1);
    if (size < 0) {
        freePlanes();
        m_planeCount = 0;
        m_numBytes = 0;
        m_pixelFormat = QVideoFrame::Format_Invalid;
        return;
    }
    av_image_copy(m_planes, m_lineSizes, const_cast<const uint8_t**>(frame->planes), frame->lineSizes, format,
                  frame->width, frame->height);
    m_planeCount = frame->planeCount;
    m_numBytes = size;
    m_pixelFormat = toQtPixelFormat(frame->pixelFormat);
}

int CorvaneVideoBuffer::map(MapMode mode, int* numBytes, int bytesPerLine[4], uchar* data[4])
{
    m_mapMode = mode;
    if (numBytes)
        *numBytes = m_numBytes;
    for (int i = 0; i < m_planeCount && i < 4; ++i) {
        bytesPerLine[i] = m_lineSizes[i];
        data[i] = m_planes[i];
    }
    return m_planeCount;
}

} // namespace Corvane::Media
