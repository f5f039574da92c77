#include "Decoder/AudioDecoder.h"

#include "Log.h"
#include "Media/AudioSourceFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <string>

namespace Corvane::Media {
namespace {
constexpr const char* kAudioDecoderTag = "[FFMPEG-A] ";

std::string errorText(int code)
{
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

std::string layoutText(const AVChannelLayout& layout)
{
    char text[128] = {};
    av_channel_layout_describe(&layout, text, sizeof(text));
    return text;
}
} // namespace

AudioDecoder::AudioDecoder(QObject* parent)
    : BaseDecoder(parent)
{
    CLOG_DEBUG(kAudioDecoderTag, "AudioDecoder::AudioDecoder()");
}

AudioDecoder::~AudioDecoder()
{
    CLOG_DEBUG(kAudioDecoderTag, "AudioDecoder::~AudioDecoder()");
    release();
}

int AudioDecoder::toAVCodecId(int audioCodec)
{
    switch (static_cast<AudioCodecType>(audioCodec)) {
    case AudioCodecType::G711U: return AV_CODEC_ID_PCM_MULAW;
    case AudioCodecType::G711A: return AV_CODEC_ID_PCM_ALAW;
    case AudioCodecType::G726: return AV_CODEC_ID_ADPCM_G726;
    case AudioCodecType::AAC: return AV_CODEC_ID_AAC;
    default: return AV_CODEC_ID_NONE;
    }
}

void AudioDecoder::flush()
{
    if (m_context)
        avcodec_flush_buffers(m_context);
}

void AudioDecoder::release()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_resampler);
}

int AudioDecoder::openWithFFmpegCodecParam(const std::shared_ptr<AVCodecParameters>& parameters)
{
    CLOG_DEBUG(kAudioDecoderTag, "AudioDecoder::openWithFFmpegCodecParam()");
    if (!parameters)
        return 3;
    return openInternal(nullptr, parameters) < 0 ? 3 : 0;
}

int AudioDecoder::openInternal(const AudioSourceFrame* source, const std::shared_ptr<AVCodecParameters>& parameters)
{
    CLOG_DEBUG(kAudioDecoderTag, "AudioDecoder::openInternal()");
    if (m_context) {
        CLOG_DEBUG(kAudioDecoderTag, "AudioDecoder::openInternal() release opened decoder context first.");
        release();
    }
    m_openedFromParameters = parameters != nullptr;
    m_frame = av_frame_alloc();
    if (!m_frame) {
        CLOG_WARN(kAudioDecoderTag, "Could not allocate frame");
        release();
        return -1;
    }
    const int codec = parameters ? parameters->codec_id : source ? toAVCodecId(source->audioCodec) : 0;
    if (codec == AV_CODEC_ID_NONE) {
        CLOG_INFO(kAudioDecoderTag, "Not support codec::{}", source ? source->audioCodec : 0);
        release();
        return -1;
    }
    CLOG_DEBUG(kAudioDecoderTag, "Audio Codec ID={}", avcodec_get_name(static_cast<AVCodecID>(codec)));
    const AVCodec* decoder = avcodec_find_decoder(static_cast<AVCodecID>(codec));
    if (!decoder) {
        CLOG_INFO(kAudioDecoderTag, "Can not find audio decoder");
        release();
        return -1;
    }
    m_context = avcodec_alloc_context3(decoder);
    if (!m_context) {
        CLOG_WARN(kAudioDecoderTag, "Failed to allocate the audio codec context");
        release();
        return -1;
    }
    if (parameters) {
        const int ret = avcodec_parameters_to_context(m_context, parameters.get());
        if (ret < 0) {
            CLOG_WARN(kAudioDecoderTag, "Failed to copy audio codec parameters to decoder context, ret={}", ret);
            release();
            return ret;
        }
        CLOG_DEBUG(kAudioDecoderTag, "param, bits_per_coded_sample={}, channels={}, sample_rate={}",
                   parameters->bits_per_coded_sample, parameters->ch_layout.nb_channels, parameters->sample_rate);
    } else {
        CLOG_DEBUG(kAudioDecoderTag, "sourceFrame info, channels={}, sampleRate={}, bitRate={}, bitsPerSample={}", source->channels,
                   source->sampleRate, source->bitrate, source->bitsPerSample);
        av_channel_layout_uninit(&m_context->ch_layout);
        if (source->channels > 0)
            av_channel_layout_default(&m_context->ch_layout, source->channels);
        m_context->sample_rate = source->sampleRate;
        if (codec != AV_CODEC_ID_AAC)
            m_context->bits_per_coded_sample = source->bitsPerSample; // selects the G.726 variant
        m_codec = codec;
        m_channels = source->channels;
        m_sampleRate = source->sampleRate;
        m_bitrate = source->bitrate;
    }
    if (m_context->ch_layout.nb_channels > 0 && m_context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&m_context->ch_layout, m_context->ch_layout.nb_channels);
    int ret = avcodec_open2(m_context, decoder, nullptr);
    if (ret < 0) {
        CLOG_WARN(kAudioDecoderTag, "Failed to open audio codec decoder, ret={}, err={}", ret, errorText(ret));
        release();
        return ret;
    }
    if (setupAudioFormat() < 0) {
        release();
        return -1;
    }
    m_packet = av_packet_alloc();
    CLOG_INFO(kAudioDecoderTag, "Success to open audio decoder, codec={}, sample_fmt={}", decoder->name,
              av_get_sample_fmt_name(m_context->sample_fmt));
    return 0;
}

int AudioDecoder::setupAudioFormat()
{
    auto target = av_get_packed_sample_fmt(m_context->sample_fmt);
    CLOG_DEBUG(kAudioDecoderTag, "setupAudioFormat():: targetSampleFormat = {}, channel_layout={}", av_get_sample_fmt_name(target),
               layoutText(m_context->ch_layout));
    CLOG_DEBUG(kAudioDecoderTag, "setupAudioFormat():: bytesPerSample={}", av_get_bytes_per_sample(target));
    if (av_get_bytes_per_sample(target) > 3 || target == AV_SAMPLE_FMT_FLT)
        target = AV_SAMPLE_FMT_S32;
    if (m_context->ch_layout.nb_channels == 0 || m_context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        CLOG_WARN(kAudioDecoderTag, "setupAudioFormat():: warning!, channel_layout is 0");
        av_channel_layout_uninit(&m_context->ch_layout);
        m_context->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    }
    m_targetSampleFormat = target;
    m_targetSampleRate = m_context->sample_rate;
    m_targetChannels = m_context->ch_layout.nb_channels;
    const int bytes = av_get_bytes_per_sample(target);
    m_audioFormat = QAudioFormat();
    m_audioFormat.setSampleRate(m_targetSampleRate);
    m_audioFormat.setChannelCount(m_targetChannels);
    m_audioFormat.setSampleSize(8 * bytes);
    m_audioFormat.setCodec("audio/pcm");
    m_audioFormat.setByteOrder(QAudioFormat::LittleEndian);
    m_audioFormat.setSampleType(bytes == 1 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
    CLOG_DEBUG(kAudioDecoderTag, "QAudioFormat info::sampleRate={}, channel={}, sampleSize={}, codec={}, sampleType={}",
               m_audioFormat.sampleRate(), m_audioFormat.channelCount(), m_audioFormat.sampleSize(),
               m_audioFormat.codec().toStdString(), static_cast<int>(m_audioFormat.sampleType()));
    CLOG_DEBUG(kAudioDecoderTag,
               "swr_alloc_set_opts() param, t_layout={}, t_format={}, t_sampleRate={},t_channel={}, s_layout={}, "
               "s_format={}, s_sampleRate={}",
               layoutText(m_context->ch_layout), av_get_sample_fmt_name(target), m_targetSampleRate, m_targetChannels,
               layoutText(m_context->ch_layout), av_get_sample_fmt_name(m_context->sample_fmt), m_context->sample_rate);
    swr_free(&m_resampler);
    int ret = swr_alloc_set_opts2(&m_resampler, &m_context->ch_layout, target, m_targetSampleRate,
                                  &m_context->ch_layout, m_context->sample_fmt, m_context->sample_rate, 0, nullptr);
    if (ret < 0 || !m_resampler) {
        CLOG_WARN(kAudioDecoderTag, "Failed to alloc resampler context");
        return -1;
    }
    ret = swr_init(m_resampler);
    if (ret < 0) {
        CLOG_WARN(kAudioDecoderTag, "Failed to initialize the resampling context, ret={},{}", ret, errorText(ret));
        return ret;
    }
    return 0;
}

std::shared_ptr<AudioOutputFrame> AudioDecoder::convert(const AVFrame* frame)
{
    const int outSamples = static_cast<int>(
        av_rescale_rnd(swr_get_delay(m_resampler, frame->sample_rate) + frame->nb_samples, m_targetSampleRate,
                       frame->sample_rate, AV_ROUND_UP));
    const int bufferSize = av_samples_get_buffer_size(nullptr, m_targetChannels, outSamples,
                                                      static_cast<AVSampleFormat>(m_targetSampleFormat), 0);
    if (bufferSize <= 0)
        return {};
    auto out = std::make_shared<AudioOutputFrame>(m_audioFormat, bufferSize);
    uint8_t* planes[1] = {out->buffer};
    const int converted = swr_convert(m_resampler, planes, outSamples, const_cast<const uint8_t**>(frame->extended_data),
                                      frame->nb_samples);
    if (converted < 0) {
        // Never hand out a buffer that was not written.
        CLOG_WARN(kAudioDecoderTag, "swr_convert() Failed, ret={}", converted);
        return {};
    }
    // Only the samples actually produced are PCM; the rest of the buffer is
    // room the resampler did not need.
    out->size = static_cast<int64_t>(converted) * m_targetChannels
        * av_get_bytes_per_sample(static_cast<AVSampleFormat>(m_targetSampleFormat));
    return out;
}

int AudioDecoder::decodeStart(const std::shared_ptr<AudioSourceFrame>& source, std::shared_ptr<AudioOutputFrame>& output)
{
    if (!source)
        return 2;
    if (!m_context || !m_frame) {
        if (m_openedFromParameters) {
            CLOG_ERROR(kAudioDecoderTag, "decodeStart() codec context or frame is nullptr");
            return 2;
        }
        if (openInternal(source.get(), nullptr) < 0)
            return 2;
    }
    if (!m_openedFromParameters) {
        const int codec = toAVCodecId(source->audioCodec);
        bool changed = false;
        if (codec != m_codec) {
            CLOG_INFO(kAudioDecoderTag, "audio codec changed={}, {}", avcodec_get_name(static_cast<AVCodecID>(codec)),
                      avcodec_get_name(static_cast<AVCodecID>(m_codec)));
            changed = true;
        } else if (source->channels != m_channels || source->sampleRate != m_sampleRate || source->bitrate != m_bitrate) {
            CLOG_INFO(kAudioDecoderTag, "audio parameter changed, channel:{}=>{}, sampleRate:{}=>{}, bitrate:{}=>{}", m_channels,
                      source->channels, m_sampleRate, source->sampleRate, m_bitrate, source->bitrate);
            changed = true;
        }
        if (changed) {
            CLOG_INFO(kAudioDecoderTag, "Audio Frame is changed, reset decoder!");
            if (openInternal(source.get(), nullptr) < 0)
                return 2;
        }
    }
    m_packet->data = source->data.get();
    m_packet->size = static_cast<int>(source->dataSize);
    m_packet->pts = source->timestampMsec;
    int ret = avcodec_send_packet(m_context, m_packet);
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (ret < 0) {
        CLOG_ERROR(kAudioDecoderTag, "Error submitting a packet for decoding, err={}, message={}", ret, errorText(ret));
        return 2;
    }
    bool produced = false;
    while ((ret = avcodec_receive_frame(m_context, m_frame)) >= 0) {
        auto out = convert(m_frame);
        if (!out)
            continue;
        out->timestamp = m_frame->pts;
        output = std::move(out);
        produced = true;
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
        CLOG_ERROR(kAudioDecoderTag, "Error during decoding, err={}, message={}", ret, errorText(ret));
    return produced ? 0 : 2;
}

} // namespace Corvane::Media
