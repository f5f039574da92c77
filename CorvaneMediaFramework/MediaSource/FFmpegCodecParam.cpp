#include "MediaSource/FFmpegCodecParam.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Corvane::Media {

FFmpegCodecParam::FFmpegCodecParam(MediaType kind, const AVCodecParameters* parameters)
    : MediaSourceFrameBase(nullptr, 0)
    , m_kind(kind)
{
    AVCodecParameters* copy = avcodec_parameters_alloc();
    if (!copy)
        return;
    if (!parameters || avcodec_parameters_copy(copy, parameters) < 0) {
        avcodec_parameters_free(&copy);
        return;
    }
    m_parameters.reset(copy, [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
}

FFmpegCodecParam::~FFmpegCodecParam() = default;

int32_t FFmpegCodecParam::getMediaType() const
{
    return static_cast<int32_t>(m_kind);
}

} // namespace Corvane::Media
