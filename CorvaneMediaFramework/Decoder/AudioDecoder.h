#pragma once

#include "Decoder/AudioOutputFrame.h"
#include "Decoder/BaseDecoder.h"

#include <QAudioFormat>

#include <memory>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace Corvane::Media {

struct AudioSourceFrame;

// Decodes a stream's audio and converts every frame into packed PCM that Qt
// Multimedia plays. Sample rate and channel layout are kept; only the sample
// format changes (at most 16 bits for integer sources, 32-bit signed for
// wider or float ones). Used by one thread.
class AudioDecoder : public BaseDecoder
{
    Q_OBJECT
public:
    explicit AudioDecoder(QObject* parent = nullptr);
    ~AudioDecoder() override;

    int mediaType() const override { return 2; }
    void flush() override;

    int openWithFFmpegCodecParam(const std::shared_ptr<AVCodecParameters>& parameters);
    int decodeStart(const std::shared_ptr<AudioSourceFrame>& source, std::shared_ptr<AudioOutputFrame>& output);
    void release();

    const QAudioFormat& audioFormat() const { return m_audioFormat; }
    static int toAVCodecId(int audioCodec);

private:
    int openInternal(const AudioSourceFrame* source, const std::shared_ptr<AVCodecParameters>& parameters);
    int setupAudioFormat();
    std::shared_ptr<AudioOutputFrame> convert(const AVFrame* frame);

    AVCodecContext* m_context = nullptr;
    SwrContext* m_resampler = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_codec = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_bitrate = 0;
    bool m_openedFromParameters = false;
    QAudioFormat m_audioFormat;
    int m_targetSampleFormat = -1;
    int m_targetSampleRate = 0;
    int m_targetChannels = 1;
};

} // namespace Corvane::Media
