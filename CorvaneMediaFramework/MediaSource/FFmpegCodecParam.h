#pragma once

#include "Media/MediaSourceFrameBase.h"

#include <memory>

struct AVCodecParameters;

namespace Corvane::Media {

// The codec parameters of one stream of a demultiplexed file, queued ahead of
// that stream's frames so that the frame source opens its decoders from them
// instead of guessing from the first packet. Carries no payload; its media
// type says which stream it describes (VideoParam, AudioParam or Subtitle).
struct FFmpegCodecParam : MediaSourceFrameBase
{
    // Copies `parameters`; a failed copy leaves `parameters()` empty.
    FFmpegCodecParam(MediaType kind, const AVCodecParameters* parameters);
    ~FFmpegCodecParam() override;
    int32_t getMediaType() const override;

    // Shared with the decoders that open from it; freed with the last owner.
    const std::shared_ptr<AVCodecParameters>& parameters() const { return m_parameters; }

private:
    MediaType m_kind;
    std::shared_ptr<AVCodecParameters> m_parameters;
};

} // namespace Corvane::Media
