// RTP packets from a device into every depacketiser. Input: a selector byte
// (depacketiser and stream mode), then packets, each behind a 2-byte length.
// The invariants are checked after every packet and every frame is bounded.
#include "RtpSource/RtpSourceFactory.h"

#include <cstdlib>
#include <vector>

using Corvane::Rtsp::SdpMedia;

namespace {

SdpMedia Describe(uint8_t selector)
{
    SdpMedia media;
    media.payloadType = 96;
    media.clockRate = 90000;
    switch (selector % 9) {
    case 0: media.codecName = "H264";
        media.fmtp["sprop-parameter-sets"] = "Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA==,aOvjyyLA";
        break;
    case 1: media.codecName = "H265";
        media.fmtp["sprop-sps"] = "QgEBAWAAAAMAkAAAAwAAAwA8oAoIDxZZWaSTK8BaAgAAAwACAAADABQQ";
        break;
    case 2: media.codecName = "H265";
        media.fmtp["sprop-max-don-diff"] = "1";
        break;
    case 3: media.codecName = "JPEG"; break;
    case 4: media.payloadType = 26; media.metaImage = true; break;
    case 5: media.codecName = "MPEG4-GENERIC"; media.fmtp["sizelength"] = "13"; media.clockRate = 16000; break;
    case 6: media.codecName = "PCMU"; media.payloadType = 0; media.clockRate = 0; break;
    case 7: media.codecName = "G726-32"; media.clockRate = 8000; break;
    default: media.codecName = "VND.ONVIF.METADATA"; media.clockRate = 500; break;
    }
    return media;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int kModes[] = {0, 2, 4};
    const uint8_t selector = data[0];
    auto source = Corvane::Rtsp::CreateRtpSource(Describe(selector), "rtsp://fuzz", kModes[(selector / 9) % 3],
                                                 nullptr);
    if (!source)
        std::abort();
    constexpr size_t kMaxFrame = 64 * 1024;
    source->SetMaxFrameSize(kMaxFrame);
    if (selector & 0x80)
        source->SetTimeBase(1700000000000, 0x12345678);
    std::vector<uint8_t> packet;
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = (size_t(data[at]) << 8) | data[at + 1];
        at += 2;
        const size_t take = std::min(length, size - at);
        packet.assign(data + at, data + at + take); // the source may rewrite it in place
        at += take;
        source->Push(packet.data(), packet.size());
        if (!source->checkInvariants())
            std::abort();
        while (auto frame = source->Pull()) {
            // Frame = at most the buffer plus a rebuilt JPEG header.
            if (frame->dataSize > kMaxFrame || (frame->dataSize && !frame->data))
                std::abort();
        }
    }
    return 0;
}
