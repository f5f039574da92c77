#pragma once

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace Corvane::Media {

struct AudioSourceFrame;

// Encodes the microphone's 8 kHz mono 16-bit blocks as G.711 µ-law (PCMU),
// the codec every device's audio back channel takes. One sample in, one byte
// out: a 100 ms block of 1600 bytes becomes an 800-byte payload. Used by one
// thread.
class PcmuEncoder
{
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kBitRate = 64000;

    PcmuEncoder();
    ~PcmuEncoder();
    PcmuEncoder(const PcmuEncoder&) = delete;
    PcmuEncoder& operator=(const PcmuEncoder&) = delete;

    // Opens the encoder for blocks of `blockBytes` bytes; 0 or a negative
    // FFmpeg error.
    int open(int blockBytes);
    // Encodes one block of signed 16-bit little-endian samples. On success
    // `output` is a new frame holding the PCMU bytes (codec, rate and time
    // left 0: the back channel knows its codec). A block of another size
    // than the first one reopens the encoder.
    bool encode(const uint8_t* samples, int size, std::shared_ptr<AudioSourceFrame>& output);

private:
    void release();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

} // namespace Corvane::Media
