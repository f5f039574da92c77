#pragma once

#include "Decoder/VideoOutputFrame.h"

#include <QAbstractPlanarVideoBuffer>
#include <QVideoFrame>

#include <memory>

namespace Corvane::Media {

// Hands a decoded picture's planes to Qt Multimedia. setFrame takes the
// picture's memory over (no copy), or its reference to the decoder's planes;
// copyFrame makes a copy of its own.
class CorvaneVideoBuffer : public QAbstractPlanarVideoBuffer
{
public:
    CorvaneVideoBuffer();
    ~CorvaneVideoBuffer() override;

    void setFrame(const std::shared_ptr<VideoOutputFrame>& frame);
    void copyFrame(const std::shared_ptr<VideoOutputFrame>& frame);

    MapMode mapMode() const override { return m_mapMode; }
    int map(MapMode mode, int* numBytes, int bytesPerLine[4], uchar* data[4]) override;
    void unmap() override { m_mapMode = NotMapped; }

    int64_t timestamp() const { return m_timestamp; }
    QVideoFrame::PixelFormat pixelFormat() const { return m_pixelFormat; }

    static QVideoFrame::PixelFormat toQtPixelFormat(int avPixelFormat);

private:
    void freePlanes();

    uint8_t* m_planes[4] = {nullptr, nullptr, nullptr, nullptr};
    std::shared_ptr<AVFrame> m_shared; // the decoder's planes, when shared
    int m_lineSizes[4] = {0, 0, 0, 0};
    int m_planeCount = 0;
    int m_numBytes = 0;
    MapMode m_mapMode = NotMapped;
    QVideoFrame::PixelFormat m_pixelFormat = QVideoFrame::Format_Invalid;
    int64_t m_timestamp = 0;
};

} // namespace Corvane::Media
