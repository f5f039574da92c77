/*
 * Describes an audio stream from its SDP entry and builds audio frames from the buffered payload.
 * Setup turns the codec name into a codec id, bitrate and sample width, and MakeFrame stamps these
 * values on each frame, so Setup has to come first.
 */
#include "RtpSource/RtpAudioSource.h"

#include "Log.h"
#include "Media/AudioSourceFrame.h"

namespace Corvane::Rtsp {

using Media::AudioCodecType;

RtpAudioSource::RtpAudioSource()
{
    // Audio accepts only the 3-word absolute-time extension.
    m_acceptAnyExtension = false;
}

void RtpAudioSource::Setup(const SdpMedia& media)
{
    RtpSource::Setup(media);
    if (m_clockRate == 0) {
        CLOG_WARN("", "[RTP-A][{}] Clockrate is 0, assume 8000, codecName={}", m_url, m_codecName);
        m_clockRate = 8000;
    }
    // Set before the codec is chosen, because the g726 helper divides by it; the fallback above
    // keeps it from being 0.
    m_sampleRate = m_clockRate;
    m_channels = media.channels > 0 ? media.channels : 1;
    auto g726 = [this](int bitrate) {
        m_codec = static_cast<int>(AudioCodecType::G726);
        m_bitrate = bitrate;
        // The sample width follows from the rates: 32000 bit/s at 8000 Hz gives 4 bits.
        m_bitsPerSample = bitrate / m_sampleRate;
    };
    // A name not listed here leaves codec, bitrate and sample width as they were.
    if (m_codecName == "PCMU") {
        m_codec = static_cast<int>(AudioCodecType::G711U);
        m_bitrate = 64000;
        m_bitsPerSample = 8;
    } else if (m_codecName == "G726-16") {
        g726(16000);
    } else if (m_codecName == "G726-24") {
        g726(24000);
    } else if (m_codecName == "G726-32") {
        g726(32000);
    } else if (m_codecName == "G726-40") {
        g726(40000);
    } else if (m_codecName == "MPEG4-GENERIC") {
        m_codec = static_cast<int>(AudioCodecType::AAC);
    }
}

std::shared_ptr<Media::MediaSourceFrameBase> RtpAudioSource::MakeFrame()
{
    auto frame = std::make_shared<Media::AudioSourceFrame>(Buffer().Data(), Buffer().Length());
    FillBase(*frame);
    frame->audioCodec = m_codec;
    frame->channels = m_channels;
    frame->sampleRate = m_sampleRate;
    frame->bitsPerSample = m_bitsPerSample;
    frame->bitrate = m_bitrate;
    return frame;
}

} // namespace Corvane::Rtsp
