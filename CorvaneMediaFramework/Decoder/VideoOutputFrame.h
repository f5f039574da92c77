#pragma once

#include "Decoder/MediaOutputFrameBase.h"

#include <memory>

struct AVFrame;

namespace Corvane::Media {

// A decoded picture. Either plane 0 owns one allocation holding all planes,
// or the picture shares the decoder's planes (`shared` holds the decoder's
// reference; such planes are read, never written). Whoever takes the memory
// over takes `shared` too and sets planes[0] to null.
class VideoOutputFrame : public MediaOutputFrameBase
{
public:
    VideoOutputFrame() = default;
    ~VideoOutputFrame() override;
    VideoOutputFrame(const VideoOutputFrame&) = delete;
    VideoOutputFrame& operator=(const VideoOutputFrame&) = delete;

    // A picture of the given size and FFmpeg pixel format (alignment 1, so
    // the planes follow each other as in a raw video file). Null when the
    // allocation fails.
    static std::shared_ptr<VideoOutputFrame> allocate(int width, int height, int pixelFormat);
    // A picture on the decoder's own planes (a new reference, no copy). Null
    // when the reference cannot be made.
    static std::shared_ptr<VideoOutputFrame> share(const AVFrame* picture);

    uint8_t* data(int plane) const override;
    int64_t dataSize() const override { return bufferSize; }

    uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
    int lineSizes[4] = {0, 0, 0, 0};
    int width = 0;
    int height = 0;
    int64_t bufferSize = 0;
    int8_t planeCount = 0;
    int pixelFormat = -1; // AVPixelFormat
    std::shared_ptr<AVFrame> shared; // set by share()
};

using VideoOutputFrameSharedPtr = std::shared_ptr<VideoOutputFrame>;

} // namespace Corvane::Media
