/*
 * Carries out the path-dependent steps of decoding through FFmpeg: the method decides which device
 * is opened and which codec is found, while packets and frames go straight to the codec context,
 * which has settled the path by then.
 */
#include "Decoder/VideoDecoderBackend.h"

#include "DecoderManager/DecodeMethod.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

#include <string>

namespace Corvane::Media {

int FFmpegVideoDecoderBackend::createDevice(int method, AVBufferRef** device)
{
    const AVHWDeviceType type = method == DecodeCUVID ? AV_HWDEVICE_TYPE_CUDA
        : method == DecodeToolbox                      ? AV_HWDEVICE_TYPE_VIDEOTOOLBOX
                                                       : AV_HWDEVICE_TYPE_NONE;
    // Software and Quick Sync end here with an error, leaving *device untouched.
    if (type == AV_HWDEVICE_TYPE_NONE)
        return AVERROR(EINVAL);
    return av_hwdevice_ctx_create(device, type, nullptr, nullptr, 0);
}

const AVCodec* FFmpegVideoDecoderBackend::findDecoder(int method, int codecId)
{
    const auto id = static_cast<AVCodecID>(codecId);
    // VideoToolbox shares the plain decoder with software, since FFmpeg attaches it through the
    // device context.
    if (method != DecodeQSV && method != DecodeCUVID)
        return avcodec_find_decoder(id);
    const char* name = avcodec_get_name(id);
    // H.264 with CUVID gives "h264_cuvid".
    const std::string hwName = std::string(name) + (method == DecodeQSV ? "_qsv" : "_cuvid");
    return avcodec_find_decoder_by_name(hwName.c_str());
}

int FFmpegVideoDecoderBackend::sendPacket(int, AVCodecContext* context, const AVPacket* packet)
{
    return avcodec_send_packet(context, packet);
}

int FFmpegVideoDecoderBackend::receiveFrame(int, AVCodecContext* context, AVFrame* frame)
{
    return avcodec_receive_frame(context, frame);
}

} // namespace Corvane::Media
