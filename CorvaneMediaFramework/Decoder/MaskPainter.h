#pragma once

#include "Decoder/VideoOutputFrame.h"

#include <QList>
#include <QRectF>

#include <cstdint>

class QVideoFrame;

namespace Corvane::Media {

// Burns privacy masks into planar YUV 4:2:0 pictures in place: a solid colour
// (paint type 1) or a mosaic (paint type 0), inside the rectangles (include)
// or everywhere outside them (exclude). Rectangles are fractions of the
// picture. Other pixel formats are left untouched. The planes are wrapped by
// OpenCV matrices without copying; only shrunken and processed matrices are
// allocated. A plain value, copied by value.
class MaskPainter
{
public:
    enum PaintType { Mosaic = 0, Solid = 1 };

    MaskPainter();

    void setPaintType(int type) { m_paintType = type; }
    int paintType() const { return m_paintType; }
    void setInclude(bool include) { m_include = include; }
    bool include() const { return m_include; }
    // The solid colour; its BT.601 limited-range Y, U and V follow.
    void setColor(uint8_t red, uint8_t green, uint8_t blue);
    uint8_t red() const { return m_red; }
    uint8_t green() const { return m_green; }
    uint8_t blue() const { return m_blue; }
    double fillY() const { return m_fillY; }
    double fillU() const { return m_fillU; }
    double fillV() const { return m_fillV; }
    // Limited to 5..50 pixels.
    void setMosaicCellSize(int size);
    int mosaicCellSize() const { return m_mosaicCellSize; }
    // Displayed width / picture width, in (0, 1]; anything else becomes 1.
    void setScale(float scale);
    float scale() const { return m_scale; }

    // Only YUV420P frames are painted; the frame is mapped for reading and
    // writing while it is.
    void paintVideoFrame(QVideoFrame& frame, const QList<QRectF>& rects) const;
    // Only YUV420P pictures (not the JPEG-range YUVJ420P) are painted.
    void paintOutputFrame(VideoOutputFrame& frame, const QList<QRectF>& rects) const;

    // The nearest even integer at or next to f: 2.4 and 2.6 give 2, 3.2 and
    // 3.7 give 4, so luma rectangles map exactly onto the chroma planes.
    static int roundToEven(float f);

private:
    void paintPlanes(uint8_t* const planes[3], const int bytesPerLine[3], int planeCount, int64_t mappedBytes,
                     int width, int height, const QList<QRectF>& rects) const;

    int m_paintType = Solid;
    bool m_include = true;
    uint8_t m_red = 255;
    uint8_t m_green = 255;
    uint8_t m_blue = 255;
    int m_mosaicCellSize = 5;
    float m_scale = 1.0f;
    double m_fillY = 0;
    double m_fillU = 0;
    double m_fillV = 0;
};

} // namespace Corvane::Media
