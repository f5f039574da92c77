#include "Decoder/VideoOutputFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

namespace Corvane::Media {

VideoOutputFrame::~VideoOutputFrame()
{
    if (planes[0] && !shared)
        av_freep(&planes[0]);
}

std::shared_ptr<VideoOutputFrame> VideoOutputFrame::allocate(int width, int height, int pixelFormat)
{
    auto frame = std::make_shared<VideoOutputFrame>();
    const int size = av_image_alloc(frame->planes, frame->lineSizes, width, height,
                                    static_cast<AVPixelFormat>(pixelFormat), 1);
    if (size < 0 || !frame->planes[0])
        return {}; // never hand out a picture with null planes to scale into
    frame->width = width;
    frame->height = height;
    frame->pixelFormat = pixelFormat;
    frame->bufferSize = size;
    for (int i = 0; i < 4; ++i)
        if (frame->planes[i])
            ++frame->planeCount;
    return frame;
}

std::shared_ptr<VideoOutputFrame> VideoOutputFrame::share(const AVFrame* picture)
{
    if (!picture || !picture->data[0] || !picture->buf[0])
        return {};
    AVFrame* reference = av_frame_clone(picture);
    if (!reference)
        return {};
    auto frame = std::make_shared<VideoOutputFrame>();
    frame->shared.reset(reference, [](AVFrame* held) { av_frame_free(&held); });
    size_t sizes[4] = {};
    ptrdiff_t lines[4] = {};
    for (int i = 0; i < 4; ++i)
        lines[i] = reference->linesize[i];
    if (av_image_fill_plane_sizes(sizes, static_cast<AVPixelFormat>(reference->format), reference->height, lines) < 0)
        return {};
    for (int i = 0; i < 4; ++i) {
        frame->planes[i] = reference->data[i];
        frame->lineSizes[i] = reference->linesize[i];
        frame->bufferSize += static_cast<int64_t>(sizes[i]);
        if (frame->planes[i])
            ++frame->planeCount;
    }
    frame->width = reference->width;
    frame->height = reference->height;
    frame->pixelFormat = reference->format;
    return frame;
}

uint8_t* VideoOutputFrame::data(int plane) const
{
    if (plane < 0 || plane > 3)
        return nullptr;
    return planes[plane];
}

} // namespace Corvane::Media
