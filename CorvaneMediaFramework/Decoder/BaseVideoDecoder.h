#pragma once

#include "Decoder/VideoOutputFrame.h"

#include <QObject>

#include <memory>
#include <string>

struct AVCodecParameters;

namespace Corvane::Media {

struct VideoSourceFrame;

enum DecodeResult : int { DecodeSuccess = 0, DecodeFailed = 2, DecodeOpenFailed = 3 };

class BaseVideoDecoder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int openWithFFmpegCodecParam(const std::shared_ptr<AVCodecParameters>& parameters) = 0;
    virtual int decodeStart(const std::shared_ptr<VideoSourceFrame>& source, std::shared_ptr<VideoOutputFrame>& output,
                            bool keepSourceSize, int width, int height, bool lowDelay, std::string& errorMessage)
        = 0;
    virtual void release() = 0;
    virtual void flush() {}
    virtual std::shared_ptr<VideoOutputFrame> getLastOriginalVideoImage() = 0;

    std::string mediaName;
};

} // namespace Corvane::Media
