#pragma once

struct AVBufferRef;
struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace Corvane::Media {

// The FFmpeg calls a video decoder makes that depend on the decoding path.
// The default goes to FFmpeg's hwdevice API and named hardware decoders;
// tests inject a stand-in "hardware" decoder that is software underneath.
class IVideoDecoderBackend
{
public:
    virtual ~IVideoDecoderBackend() = default;
    // Device for CUVID (2) or VideoToolbox (3); 0 or a negative FFmpeg error.
    virtual int createDevice(int method, AVBufferRef** device) = 0;
    // The decoder for a path: the plain one for software, "<name>_qsv" or
    // "<name>_cuvid" for Quick Sync and CUVID; null when missing.
    virtual const AVCodec* findDecoder(int method, int codecId) = 0;
    virtual int sendPacket(int method, AVCodecContext* context, const AVPacket* packet) = 0;
    virtual int receiveFrame(int method, AVCodecContext* context, AVFrame* frame) = 0;
};

class FFmpegVideoDecoderBackend : public IVideoDecoderBackend
{
public:
    int createDevice(int method, AVBufferRef** device) override;
    const AVCodec* findDecoder(int method, int codecId) override;
    int sendPacket(int method, AVCodecContext* context, const AVPacket* packet) override;
    int receiveFrame(int method, AVCodecContext* context, AVFrame* frame) override;
};

} // namespace Corvane::Media
