#include "Decoder/AudioOutputFrame.h"


namespace Corvane::Media {

AudioOutputFrame::AudioOutputFrame(const QAudioFormat& audioFormat, int64_t bytes)
    : format(audioFormat)
    , size(bytes > 0 ? bytes : 0)
    , buffer(size > 0 ? new uint8_t[size] : nullptr)
{
}

AudioOutputFrame::~AudioOutputFrame()
{
    delete[] buffer;
}

} // namespace Corvane::Media
