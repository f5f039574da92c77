#include "Decoder/PcmuEncoder.h"

#include "Log.h"
#include "Media/AudioSourceFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>
#include <string>

namespace Corvane::Media {
namespace {
constexpr const char* kPcmuEncoderTag = "[FFMPEG-AENC] ";

std::string pcmuErrorText(int code)
{
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}
} // namespace

PcmuEncoder::PcmuEncoder() { CLOG_DEBUG(kPcmuEncoderTag, "PcmuEncoder()"); }

PcmuEncoder::~PcmuEncoder()
{
    release();
    CLOG_DEBUG(kPcmuEncoderTag, "~PcmuEncoder()");
}

void PcmuEncoder::release()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

int PcmuEncoder::open(int blockBytes)
{
    if (m_context) {
        CLOG_DEBUG(kPcmuEncoderTag, "PcmuEncoder::open() release opened encoder context first.");
        release();
    }
    if (blockBytes < 2) {
        CLOG_ERROR(kPcmuEncoderTag, "PcmuEncoder::open() block too small, size={}", blockBytes);
        return AVERROR(EINVAL);
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_MULAW);
    if (!codec) {
        CLOG_ERROR(kPcmuEncoderTag, "Can not find audio encoder, AV_CODEC_ID_PCM_MULAW");
        return -1;
    }
    m_context = avcodec_alloc_context3(codec);
    if (!m_context) {
        CLOG_ERROR(kPcmuEncoderTag, "Failed ato alloc audio encoder codec context.");
        return -1;
    }
    m_context->bit_rate = kBitRate;
    m_context->sample_rate = kSampleRate;
    m_context->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&m_context->ch_layout, 1);
    int ret = avcodec_open2(m_context, codec, nullptr);
    if (ret < 0) {
        CLOG_WARN(kPcmuEncoderTag, "Failed to open audio codec encoder, ret={}, err={}", ret, pcmuErrorText(ret));
        release();
        return ret;
    }
    CLOG_INFO(kPcmuEncoderTag,
              "Success to open pcmu encoder, codec={}, sample_fmt={}, bit_rate={}, sampleRate={}, channels={}, "
              "channelLayout={}",
              codec->name, av_get_sample_fmt_name(m_context->sample_fmt), m_context->bit_rate,
              m_context->sample_rate, m_context->ch_layout.nb_channels, "mono");

    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame) {
        CLOG_WARN(kPcmuEncoderTag, "Could not allocate frame");
        release();
        return -1;
    }
    av_channel_layout_default(&m_frame->ch_layout, 1);
    m_frame->format = AV_SAMPLE_FMT_S16;
    m_frame->sample_rate = kSampleRate;
    m_frame->nb_samples = blockBytes / 2;
    ret = av_frame_get_buffer(m_frame, 1);
    if (ret < 0) {
        CLOG_ERROR(kPcmuEncoderTag, "av_frame_get_buffer() failed, ret={}, err={}", ret, pcmuErrorText(ret));
        release();
        return -1;
    }
    CLOG_DEBUG(kPcmuEncoderTag, "av_frame_get_buffer() success, nb_samples={}", m_frame->nb_samples);
    return 0;
}

bool PcmuEncoder::encode(const uint8_t* samples, int size, std::shared_ptr<AudioSourceFrame>& output)
{
    if (!samples || size < 2)
        return false;
    if ((!m_context || m_frame->nb_samples != size / 2) && open(size) < 0) {
        CLOG_ERROR(kPcmuEncoderTag, "open() failed");
        return false;
    }
    int ret = av_frame_make_writable(m_frame);
    if (ret < 0) {
        CLOG_ERROR(kPcmuEncoderTag, "av_frame_make_writable() failed, ret={}, err={}", ret, pcmuErrorText(ret));
        return false;
    }
    // Whole samples only: an odd trailing byte is not half a sample.
    std::memcpy(m_frame->data[0], samples, static_cast<size_t>(m_frame->nb_samples) * 2);
    ret = avcodec_send_frame(m_context, m_frame);
    if (ret < 0) {
        CLOG_ERROR(kPcmuEncoderTag, "avcodec_send_frame() failed, ret={}, err={}", ret, pcmuErrorText(ret));
        return false;
    }
    output.reset();
    for (;;) {
        ret = avcodec_receive_packet(m_context, m_packet);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        if (ret < 0) {
            CLOG_ERROR(kPcmuEncoderTag, "avcodec_receive_packet() failed, ret={}, err={}", ret, pcmuErrorText(ret));
            break;
        }
        if (m_packet->size > 0)
            output = std::make_shared<AudioSourceFrame>(m_packet->data, static_cast<size_t>(m_packet->size));
        av_packet_unref(m_packet);
    }
    if (!output || output->dataSize == 0) {
        CLOG_ERROR(kPcmuEncoderTag, "encode audio failed, encoded packet size is invalid, size={}",
                   output ? output->dataSize : 0);
        output.reset();
        return false;
    }
    return true;
}

} // namespace Corvane::Media
