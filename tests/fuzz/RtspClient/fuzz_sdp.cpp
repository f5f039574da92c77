// SDP text from a device: parsing never fails hard, and every media it
// yields can be given to its depacketiser (which decodes the parameter sets).
#include "RtpSource/RtpSourceFactory.h"
#include "Sdp/SdpParser.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Corvane::Rtsp::SdpParser parser;
    parser.Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& media : parser.MediaList()) {
        if (media.clockRate < 0 || media.channels < 1)
            std::abort();
        for (int mode : {0, 4}) {
            auto source = Corvane::Rtsp::CreateRtpSource(media, "rtsp://fuzz", mode, nullptr);
            if (source && !source->checkInvariants())
                std::abort();
        }
    }
    return 0;
}
