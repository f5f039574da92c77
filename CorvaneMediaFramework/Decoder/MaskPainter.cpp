#include "Decoder/MaskPainter.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <algorithm>

namespace Corvane::Media {

void MaskPainter::setMosaicCellSize(int size)
{
    m_cellSize = std::clamp(size, 5, 50);
}

void MaskPainter::setColor(uint8_t r, uint8_t g, uint8_t b)
{
    // BT.601 studio range.
    m_y = static_cast<uint8_t>(std::clamp(16.0 + 0.257 * r + 0.504 * g + 0.098 * b, 0.0, 255.0));
    m_u = static_cast<uint8_t>(std::clamp(128.0 - 0.148 * r - 0.291 * g + 0.439 * b, 0.0, 255.0));
    m_v = static_cast<uint8_t>(std::clamp(128.0 + 0.439 * r - 0.368 * g - 0.071 * b, 0.0, 255.0));
}

void MaskPainter::setScale(float scale)
{
    m_scale = (scale > 0.0f && scale <= 1.0f) ? scale : 1.0f;
}

void MaskPainter::paint(VideoOutputFrame& frame, const QList<QRect>& rects) const
{
    if (frame.pixelFormat != AV_PIX_FMT_YUV420P || !frame.planes[0] || !frame.planes[1] || !frame.planes[2])
        return;
    const QRect bounds(0, 0, frame.width, frame.height);
    for (const QRect& r : rects) {
        // Even edges keep the chroma planes aligned with the luma.
        QRect clipped = r.intersected(bounds);
        clipped.setLeft(clipped.left() & ~1);
        clipped.setTop(clipped.top() & ~1);
        if (clipped.width() <= 0 || clipped.height() <= 0)
            continue;
        if (m_paintType == 1)
            fill(frame, clipped);
        else
            mosaic(frame, clipped);
    }
}

void MaskPainter::fill(VideoOutputFrame& frame, const QRect& r) const
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::fill_n(frame.planes[0] + y * frame.lineSizes[0] + r.left(), r.width(), m_y);
    for (int y = r.top() / 2; y <= r.bottom() / 2; ++y) {
        std::fill_n(frame.planes[1] + y * frame.lineSizes[1] + r.left() / 2, (r.width() + 1) / 2, m_u);
        std::fill_n(frame.planes[2] + y * frame.lineSizes[2] + r.left() / 2, (r.width() + 1) / 2, m_v);
    }
}

void MaskPainter::mosaic(VideoOutputFrame& frame, const QRect& r) const
{
    const int cell = std::max(2, static_cast<int>(m_cellSize * m_scale)) & ~1;
    for (int top = r.top(); top <= r.bottom(); top += cell) {
        for (int left = r.left(); left <= r.right(); left += cell) {
            const int bottom = std::min(top + cell - 1, r.bottom());
            const int right = std::min(left + cell - 1, r.right());
            for (int p = 0; p < 3; ++p) {
                const int shift = p == 0 ? 0 : 1;
                uint8_t* plane = frame.planes[p];
                const int stride = frame.lineSizes[p];
                long sum = 0;
                long count = 0;
                for (int y = top >> shift; y <= bottom >> shift; ++y)
                    for (int x = left >> shift; x <= right >> shift; ++x, ++count)
                        sum += plane[y * stride + x];
                const auto average = static_cast<uint8_t>(count ? sum / count : 0);
                for (int y = top >> shift; y <= bottom >> shift; ++y)
                    std::fill_n(plane + y * stride + (left >> shift), (right >> shift) - (left >> shift) + 1, average);
            }
        }
    }
}

} // namespace Corvane::Media
