#pragma once

#include <QAbstractVideoSurface>
#include <QList>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <vector>

namespace PlayerTest {

// A video surface that records what it is given and refuses the pixel
// formats it is told to refuse, as a surface without NV12 support does.
class SurfaceSpy : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat> refused;
    std::vector<QVideoSurfaceFormat> starts;
    std::vector<QVideoFrame> frames;
    int stops = 0;

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        QList<QVideoFrame::PixelFormat> formats{QVideoFrame::Format_YUV420P, QVideoFrame::Format_NV12,
                                                QVideoFrame::Format_BGRA32, QVideoFrame::Format_ARGB32};
        for (auto format : refused)
            formats.removeAll(format);
        return formats;
    }

    bool start(const QVideoSurfaceFormat& format) override
    {
        starts.push_back(format);
        if (refused.contains(format.pixelFormat()))
            return false;
        return QAbstractVideoSurface::start(format);
    }

    void stop() override
    {
        ++stops;
        QAbstractVideoSurface::stop();
    }

    bool present(const QVideoFrame& frame) override
    {
        frames.push_back(frame);
        return true;
    }
};

} // namespace PlayerTest
