#pragma once

#include "Decoder/VideoOutputFrame.h"

#include <QList>
#include <QRect>

namespace Corvane::Media {

// Paints privacy-mask rectangles into YUV420P pictures: a solid colour
// (paint type 1) or a mosaic (paint type 0). Other formats are left alone.
class MaskPainter
{
public:
    void setMosaicCellSize(int size);
    void setPaintType(int type) { m_paintType = type; }
    void setColor(uint8_t r, uint8_t g, uint8_t b);
    void setScale(float scale);
    void paint(VideoOutputFrame& frame, const QList<QRect>& rects) const;

    int mosaicCellSize() const { return m_cellSize; }
    int paintType() const { return m_paintType; }
    float scale() const { return m_scale; }

private:
    void fill(VideoOutputFrame& frame, const QRect& rect) const;
    void mosaic(VideoOutputFrame& frame, const QRect& rect) const;

    int m_cellSize = 16;
    int m_paintType = 0;
    float m_scale = 1.0f;
    uint8_t m_y = 16;
    uint8_t m_u = 128;
    uint8_t m_v = 128;
};

} // namespace Corvane::Media
