#include "Decoder/VideoScaler.h"

#include "Log.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>

namespace Corvane::Media {
namespace {
constexpr const char* kTag = "[FFMPEG-VSCALE] ";

const char* formatName(int format)
{
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    return name ? name : "none";
}

// Rounds up to a multiple of 16; values that would overflow are only masked.
int roundUp16(int value)
{
    if (value >= 2147483632)
        return value & ~15;
    return (value + 15) & ~15;
}
} // namespace

VideoScaler::~VideoScaler()
{
    reset();
}

void VideoScaler::reset()
{
    if (m_context)
        sws_freeContext(m_context);
    m_context = nullptr;
    m_srcWidth = m_srcHeight = m_outWidth = m_outHeight = 0;
    m_srcFormat = m_outFormat = -1;
}

int VideoScaler::outputPixelFormat(VideoOutputFormat wanted, int sourceFormat)
{
    switch (wanted) {
    case VideoOutputFormat::YUV420P: return AV_PIX_FMT_YUV420P;
    case VideoOutputFormat::YUVJ420P: return AV_PIX_FMT_YUVJ420P;
    case VideoOutputFormat::NV12: return AV_PIX_FMT_NV12;
    case VideoOutputFormat::BGRA: return AV_PIX_FMT_BGRA;
    case VideoOutputFormat::Auto: break;
    }
    switch (sourceFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_BGRA: return sourceFormat;
    default: return AV_PIX_FMT_YUV420P;
    }
}

bool VideoScaler::scaledSize(int srcW, int srcH, const VideoOutputParam& param, int& outW, int& outH,
                             bool applyMinimumReduction)
{
    outW = srcW;
    outH = srcH;
    if (param.keepSourceSize || srcW <= 0 || srcH <= 0)
        return false;
    if (param.height <= 0 || param.width <= 0) {
        CLOG_DEBUG(kTag, "needToScale(), invalid width/height param, width={}, height={}", param.width, param.height);
        return false;
    }
    int w = 0;
    int h = 0;
    if (srcH > srcW) {
        const int target = param.maxLength > 0 ? std::min(param.maxLength, srcH) : param.height;
        h = roundUp16(target);
        w = static_cast<int>(static_cast<int64_t>(h) * srcW / srcH);
        if (w % 2)
            ++w;
    } else {
        const int target = param.maxLength > 0 ? std::min(param.maxLength, srcW) : param.width;
        w = roundUp16(target);
        h = static_cast<int>(static_cast<int64_t>(w) * srcH / srcW);
        if (h % 2)
            ++h;
    }
    if (applyMinimumReduction && w >= 0.8 * srcW)
        return false;
    outW = w;
    outH = h;
    return true;
}

std::shared_ptr<VideoOutputFrame> VideoScaler::scale(const AVFrame* picture, const VideoOutputParam& param)
{
    if (!picture)
        return {};
    const int outFormat = outputPixelFormat(param.format, picture->format);
    int outW = picture->width;
    int outH = picture->height;
    scaledSize(picture->width, picture->height, param, outW, outH);
    return convert(picture, outW, outH, outFormat, param);
}

std::shared_ptr<VideoOutputFrame> VideoScaler::copyFull(const AVFrame* picture, const VideoOutputParam& param)
{
    if (!picture)
        return {};
    return convert(picture, picture->width, picture->height, outputPixelFormat(param.format, picture->format), param);
}

std::shared_ptr<VideoOutputFrame> VideoScaler::convert(const AVFrame* picture, int outW, int outH, int outFormat,
                                                       const VideoOutputParam& param)
{
    const bool resize = outW != picture->width || outH != picture->height;
    const bool formatChanges = picture->format != outFormat;
    if (resize || formatChanges) {
        if (!m_context || m_srcWidth != picture->width || m_srcHeight != picture->height
            || m_srcFormat != picture->format || m_outWidth != outW || m_outHeight != outH || m_outFormat != outFormat) {
            CLOG_DEBUG(kTag,
                       "Reset Scale context:: srcFormat={}, outFormat={}, src={}x{}, outSize={}x{}, outParam={}x{}, "
                       "scaleOpt={}",
                       formatName(picture->format), formatName(outFormat), picture->width, picture->height, outW, outH,
                       param.width, param.height, SWS_BILINEAR);
            reset();
            m_context = sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                       outW, outH, static_cast<AVPixelFormat>(outFormat), SWS_BILINEAR, nullptr,
                                       nullptr, nullptr);
            if (!m_context) {
                CLOG_WARN(kTag, "sws_getContext() failed, source={}x{}, sourceFormat={}, out={}x{}, outFormat={}",
                          picture->width, picture->height, formatName(picture->format), outW, outH,
                          formatName(outFormat));
                return {};
            }
            m_srcWidth = picture->width;
            m_srcHeight = picture->height;
            m_srcFormat = picture->format;
            m_outWidth = outW;
            m_outHeight = outH;
            m_outFormat = outFormat;
        }
    }
    auto out = VideoOutputFrame::allocate(outW, outH, outFormat);
    if (!out)
        return {}; // no memory: drop the picture rather than scale into null planes
    if (resize || formatChanges) {
        sws_scale(m_context, picture->data, picture->linesize, 0, picture->height, out->planes, out->lineSizes);
    } else {
        av_image_copy(out->planes, out->lineSizes, const_cast<const uint8_t**>(picture->data), picture->linesize,
                      static_cast<AVPixelFormat>(outFormat), outW, outH);
    }
    return out;
}

} // namespace Corvane::Media
