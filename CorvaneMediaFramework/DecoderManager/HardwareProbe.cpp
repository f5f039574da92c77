/*
 * Finds out which hardware paths exist by trying to create an FFmpeg device for each; the driver
 * version query has no answer here.
 */
#include "DecoderManager/HardwareProbe.h"

#include "DecoderManager/DecodeMethod.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace Corvane::Media {

bool FFmpegHardwareProbe::deviceAvailable(int method)
{
    AVHWDeviceType type = AV_HWDEVICE_TYPE_NONE;
    switch (method) {
    case DecodeQSV: type = AV_HWDEVICE_TYPE_QSV; break;
    case DecodeCUVID: type = AV_HWDEVICE_TYPE_CUDA; break;
    case DecodeToolbox: type = AV_HWDEVICE_TYPE_VIDEOTOOLBOX; break;
    default: return false;
    }
    // Stays null when creation fails; av_buffer_unref accepts that, so success and failure share
    // one release.
    AVBufferRef* device = nullptr;
    const int ret = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0);
    av_buffer_unref(&device);
    return ret >= 0;
}

IHardwareProbe::DriverQuery FFmpegHardwareProbe::nvidiaDriverVersion(unsigned& version)
{
    version = 0;
    return DriverQuery::NotInitialised;
}

} // namespace Corvane::Media
