#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Rtsp {

// One "m=" section of an SDP description; copied whole into the RTP session
// and the depacketiser of its media.
struct SdpMedia
{
    bool sendOnly = false;    // "a=sendonly"
    std::string mediaType;    // first word of "m=" ("video", "audio", "application" ...)
    std::string protocol;     // third word of "m="
    std::string range;        // value of "a=range:npt=" or "a=range:clock="
    std::string codecName;    // encoding name of "a=rtpmap:", upper-cased
    std::string control;      // "a=control:"
    int payloadType = 0;      // fourth word of "m="
    int clockRate = 0;        // "a=rtpmap:" clock rate (0 when absent or not a positive number)
    int channels = 1;         // "a=rtpmap:" channel count
    uint16_t port = 0;        // second word of "m=" (before any "/")
    std::string connectionAddress; // "c=" of the media, else of the session (before any "/")
    int connectionTtl = 0;    // "c=IN IP4 address/ttl" (0 when absent)
    int bandwidth = 0;        // "b=AS:" in kbit/s
    float frameRate = 0;      // "a=framerate:" or "a=x-framerate:"
    int16_t width = 0;        // "a=framesize:" or "a=x-dimensions:"
    int16_t height = 0;
    bool rtcpMux = false;     // "a=rtcp-mux"
    bool metaImage = false;   // "i=MetaImageSession" inside the section
    bool hasInterleaved = false; // "a=transport:" present
    int interleavedRtp = 0;
    int interleavedRtcp = 0;
    std::map<std::string, std::string> fmtp; // "a=fmtp:" parameters, keys lower-cased
};

} // namespace Corvane::Rtsp
