#include "Decoder/MaskPainter.h"

#include <QVideoFrame>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace Corvane::Media {

namespace {

// A fill value as an 8-bit sample: nearest integer, clamped.
uint8_t sample(double value)
{
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// The size a region shrinks to for the mosaic: cells of s pixels, never
// fewer than two across or down.
cv::Size shrunken(int columns, int rows, float s)
{
    return cv::Size(static_cast<int>(std::max(float(columns) / s, 2.0f)),
                    static_cast<int>(std::max(float(rows) / s, 2.0f)));
}

void pixelate(cv::Mat& region, const cv::Size& small)
{
    cv::Mat shrunk;
    cv::resize(region, shrunk, small, 0, 0, cv::INTER_LINEAR);
    // Same size and type: resize writes into the region's own memory.
    cv::resize(shrunk, region, region.size(), 0, 0, cv::INTER_NEAREST);
}

} // namespace

MaskPainter::MaskPainter()
{
    setColor(m_red, m_green, m_blue);
}

void MaskPainter::setColor(uint8_t red, uint8_t green, uint8_t blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
    // BT.601, limited range.
    m_fillY = 0.257 * red + 0.504 * green + 0.098 * blue + 16;
    m_fillU = -0.148 * red - 0.291 * green + 0.439 * blue + 128;
    m_fillV = 0.439 * red - 0.368 * green - 0.071 * blue + 128;
}

void MaskPainter::setMosaicCellSize(int size)
{
    m_mosaicCellSize = std::clamp(size, 5, 50);
}

void MaskPainter::setScale(float scale)
{
    m_scale = (scale > 0.0f && scale <= 1.0f) ? scale : 1.0f;
}

int MaskPainter::roundToEven(float f)
{
    // Far outside any picture (or not a number): keep the truncations defined.
    if (!std::isfinite(f))
        return 0;
    f = std::clamp(f, -1.0e9f, 1.0e9f);
    const int t = static_cast<int>(f);
    const int n = static_cast<int>(f + 0.5f);
    if (n == t)
        return t % 2 != 0 ? t + 1 : t;
    return n % 2 != 0 ? n - 1 : n;
}

void MaskPainter::paintVideoFrame(QVideoFrame& frame, const QList<QRectF>& rects) const
{
    if (!frame.isValid() || frame.pixelFormat() != QVideoFrame::Format_YUV420P)
        return;
    if (!frame.map(QAbstractVideoBuffer::ReadWrite))
        return;
    uint8_t* planes[3] = {frame.bits(0), frame.bits(1), frame.bits(2)};
    const int lines[3] = {frame.bytesPerLine(0), frame.bytesPerLine(1), frame.bytesPerLine(2)};
    paintPlanes(planes, lines, frame.planeCount(), frame.mappedBytes(), frame.width(), frame.height(), rects);
    frame.unmap();
}

void MaskPainter::paintOutputFrame(VideoOutputFrame& frame, const QList<QRectF>& rects) const
{
    if (frame.pixelFormat != AV_PIX_FMT_YUV420P)
        return;
    uint8_t* planes[3] = {frame.planes[0], frame.planes[1], frame.planes[2]};
    const int lines[3] = {frame.lineSizes[0], frame.lineSizes[1], frame.lineSizes[2]};
    paintPlanes(planes, lines, frame.planeCount, frame.bufferSize, frame.width, frame.height, rects);
}

void MaskPainter::paintPlanes(uint8_t* const planes[3], const int bytesPerLine[3], int planeCount,
                              int64_t mappedBytes, int width, int height, const QList<QRectF>& rects) const
{
    if (mappedBytes <= 0 || planeCount != 3)
        return;
    const int sY = bytesPerLine[0];
    const int sU = bytesPerLine[1];
    const int sV = bytesPerLine[2];
    if (!planes[0] || !planes[1] || !planes[2] || sY <= 0 || sU <= 0 || sV <= 0 || width <= 0 || height <= 0)
        return;
    // The chroma rows follow from the mapped size; never more than a 4:2:0
    // picture of this height has, so a short or odd size cannot reach past
    // the planes.
    const int64_t chromaRows = std::min<int64_t>(mappedBytes / sY - height, (height + 1) / 2);
    if (chromaRows <= 0)
        return;
    const int rows = height;
    const int C = static_cast<int>(chromaRows);

    cv::Mat yPlane(rows, sY, CV_8UC1, planes[0], static_cast<size_t>(sY));
    cv::Mat uPlane(C, sU, CV_8UC1, planes[1], static_cast<size_t>(sU));
    cv::Mat vPlane(C, sV, CV_8UC1, planes[2], static_cast<size_t>(sV));
    const uint8_t fill[3] = {sample(m_fillY), sample(m_fillU), sample(m_fillV)};
    const float s = float(m_mosaicCellSize) * m_scale;

    cv::Mat processed[3];
    if (!m_include) {
        if (m_paintType == Solid) {
            processed[0] = cv::Mat(yPlane.size(), CV_8UC1, cv::Scalar(fill[0]));
            processed[1] = cv::Mat(uPlane.size(), CV_8UC1, cv::Scalar(fill[1]));
            processed[2] = cv::Mat(vPlane.size(), CV_8UC1, cv::Scalar(fill[2]));
        } else {
            const cv::Size smallY = shrunken(sY, rows, s);
            const cv::Size smallU = shrunken(sU, C, s);
            cv::Mat shrunk;
            cv::resize(yPlane, shrunk, smallY, 0, 0, cv::INTER_LINEAR);
            cv::resize(shrunk, processed[0], yPlane.size(), 0, 0, cv::INTER_NEAREST);
            cv::resize(uPlane, shrunk, smallU, 0, 0, cv::INTER_LINEAR);
            cv::resize(shrunk, processed[1], uPlane.size(), 0, 0, cv::INTER_NEAREST);
            cv::resize(vPlane, shrunk, smallU, 0, 0, cv::INTER_LINEAR);
            cv::resize(shrunk, processed[2], vPlane.size(), 0, 0, cv::INTER_NEAREST);
        }
    }

    const cv::Rect yBounds(0, 0, sY, rows);
    const cv::Rect uBounds(0, 0, sU, C);
    const cv::Rect vBounds(0, 0, sV, C);
    for (const QRectF& rect : rects) {
        if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
            || !std::isfinite(rect.height()))
            continue; // no place in the picture
        const int left = roundToEven(float(width) * float(rect.x()));
        const int top = roundToEven(float(height) * float(rect.y()));
        const int w = roundToEven(float(width) * float(rect.width()));
        const int h = roundToEven(float(height) * float(rect.height()));
        if (w <= 0 || h <= 0)
            continue;
        const cv::Rect yRect = cv::Rect(left, top, w, h) & yBounds;
        const cv::Rect half(left / 2, top / 2, w / 2, h / 2);
        const cv::Rect uRect = half & uBounds;
        const cv::Rect vRect = half & vBounds;
        if (yRect.empty() || uRect.empty() || vRect.empty())
            continue;
        cv::Mat yRegion = yPlane(yRect);
        cv::Mat uRegion = uPlane(uRect);
        cv::Mat vRegion = vPlane(vRect);
        if (!m_include) {
            yRegion.copyTo(processed[0](yRect));
            uRegion.copyTo(processed[1](uRect));
            vRegion.copyTo(processed[2](vRect));
        } else if (m_paintType == Solid) {
            yRegion.setTo(cv::Scalar(fill[0]));
            uRegion.setTo(cv::Scalar(fill[1]));
            vRegion.setTo(cv::Scalar(fill[2]));
        } else {
            const cv::Size smallU = shrunken(uRegion.cols, uRegion.rows, s);
            pixelate(yRegion, shrunken(yRegion.cols, yRegion.rows, s));
            pixelate(uRegion, smallU);
            pixelate(vRegion, smallU);
        }
    }

    if (!m_include) {
        processed[0].copyTo(yPlane);
        processed[1].copyTo(uPlane);
        processed[2].copyTo(vPlane);
    }
}

} // namespace Corvane::Media
