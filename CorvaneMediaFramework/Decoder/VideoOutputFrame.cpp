#include "Decoder/VideoOutputFrame.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

namespace Corvane::Media {

VideoOutputFrame::~VideoOutputFrame()
{
    if (planes[0])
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

uint8_t* VideoOutputFrame::data(int plane) const
{
    if (plane < 0 || plane > 3)
        return nullptr;
    return planes[plane];
}

} // namespace Corvane::Media
