#pragma once

#include "Decoder/VideoOutputFrame.h"
#include "Decoder/VideoOutputParam.h"

#include <memory>

struct AVFrame;
struct SwsContext;

namespace Corvane::Media {

// Turns decoded pictures into VideoOutputFrames of the wanted size and pixel
// format, reusing its scaling context while the parameters stay the same.
// Used by the thread of its decoder only.
class VideoScaler
{
public:
    VideoScaler() = default;
    ~VideoScaler();
    VideoScaler(const VideoScaler&) = delete;
    VideoScaler& operator=(const VideoScaler&) = delete;

    std::shared_ptr<VideoOutputFrame> scale(const AVFrame* picture, const VideoOutputParam& param);
    std::shared_ptr<VideoOutputFrame> copyFull(const AVFrame* picture, const VideoOutputParam& param);
    void reset();

    // The output pixel format for a wanted format and a source format.
    static int outputPixelFormat(VideoOutputFormat wanted, int sourceFormat);
    // The output size for a source size; false when the picture is not to be
    // resized (kept size, invalid wish, or a reduction under 20 % in width).
    // applyMinimumReduction off gives the size without the 20 % rule.
    static bool scaledSize(int sourceWidth, int sourceHeight, const VideoOutputParam& param, int& outWidth,
                           int& outHeight, bool applyMinimumReduction = true);

private:
    std::shared_ptr<VideoOutputFrame> convert(const AVFrame* picture, int outWidth, int outHeight, int outFormat,
                                              const VideoOutputParam& param);

    SwsContext* m_context = nullptr;
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    int m_srcFormat = -1;
    int m_outWidth = 0;
    int m_outHeight = 0;
    int m_outFormat = -1;
};

} // namespace Corvane::Media
