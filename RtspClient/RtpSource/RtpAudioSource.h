/*
 * Declares the audio source, which holds the stream format found by Setup and copies it into the
 * frames it makes.
 */
#pragma once

#include "RtpSource/RtpSource.h"

namespace Corvane::Rtsp {

// PCMU, DVI4 and G.726: every packet payload is one audio frame.
class RtpAudioSource : public RtpSource
{
public:
    RtpAudioSource();
    void Setup(const SdpMedia& media) override;

    int Codec() const { return m_codec; }
    int Channels() const { return m_channels; }
    int SampleRate() const { return m_sampleRate; }
    int BitsPerSample() const { return m_bitsPerSample; }
    int Bitrate() const { return m_bitrate; }

protected:
    std::shared_ptr<Media::MediaSourceFrameBase> MakeFrame() override;
    // Tells the base class that no frame continues in the next packet.
    bool FramesSpanPackets() const override { return false; }

    int m_codec = 0;
    int m_channels = 1;
    int m_sampleRate = 0;
    int m_bitsPerSample = 0;
    int m_bitrate = 0;
};

} // namespace Corvane::Rtsp
