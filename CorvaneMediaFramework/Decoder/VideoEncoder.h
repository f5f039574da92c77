#pragma once

#include "Decoder/VideoOutputFrame.h"
#include "Media/VideoSourceFrame.h"

#include <memory>
#include <string>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace Corvane::Media {

class DecoderManager;

// Encodes decoded pictures as H.264 for the masking transcoder: on NVIDIA's
// encoder when the manager allows it, else in software (OpenH264 when the
// FFmpeg build has it, libx264 tuned to behave alike otherwise). Used by one
// thread.
class VideoEncoder
{
public:
    static constexpr int64_t kDefaultBitRate = 4096000;

    // manager null: the process-wide decoder manager.
    explicit VideoEncoder(DecoderManager* manager = nullptr);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Applies at the next open; 0 means kDefaultBitRate.
    void setBitRate(int64_t bitRate) { m_bitRate = bitRate; }
    // True when output holds a newly encoded frame. An encoder that buffers
    // pictures answers false for its first ones.
    bool encode(const std::shared_ptr<VideoOutputFrame>& picture, std::shared_ptr<VideoSourceFrame>& output);
    int open(const VideoOutputFrame& picture);
    void release();

    // The FFmpeg encoder in use ("" while closed).
    std::string encoderName() const;
    int64_t openedBitRate() const;

private:
    bool openCodec(const AVCodec* codec, const VideoOutputFrame& picture);

    DecoderManager* m_manager;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_sequence = 0;
    int64_t m_bitRate = 0;
};

} // namespace Corvane::Media
