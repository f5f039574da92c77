#pragma once

#include "Decoder/MediaOutputFrameBase.h"

#include <QAudioFormat>
#include <QMetaType>
#include <QString>

#include <memory>

namespace Corvane::Media {

// Packed PCM of one decoded audio frame.
class AudioOutputFrame : public MediaOutputFrameBase
{
public:
    AudioOutputFrame(const QAudioFormat& format, int64_t size);
    ~AudioOutputFrame() override;
    AudioOutputFrame(const AudioOutputFrame&) = delete;
    AudioOutputFrame& operator=(const AudioOutputFrame&) = delete;

    uint8_t* data(int) const override { return buffer; }
    int64_t dataSize() const override { return size; }

    QString sourceId;
    QAudioFormat format;
    int64_t size = 0;
    uint8_t* buffer = nullptr;
};

using AudioOutputFrameSharedPtr = std::shared_ptr<AudioOutputFrame>;

} // namespace Corvane::Media

Q_DECLARE_METATYPE(Corvane::Media::AudioOutputFrameSharedPtr)
