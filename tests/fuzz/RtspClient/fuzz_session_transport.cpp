// The Session and Transport values of RTSP replies come from the server, and
// so do the port and channel pairs inside a Transport value. The first byte
// gives a session time-out we already hold and picks SDP values for the
// multicast target; the rest is read as a Session value, as a Transport
// value, and each Transport field as a port pair and a channel pair.
#include "RtspSession/RtspRequestText.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane::Rtsp;

namespace {

bool IsPartOf(const std::string& part, const std::string& whole)
{
    return whole.find(part) != std::string::npos;
}

void CheckSession(const std::string& value, unsigned heldTimeout)
{
    std::string sessionId = "previous";
    unsigned timeout = heldTimeout;
    ReadSessionValue(value, sessionId, timeout);
    // The id is the value or what stands before its ";"; the server can only
    // lower the time-out.
    if (value.compare(0, sessionId.size(), sessionId) != 0)
        std::abort();
    if (sessionId != value && value[sessionId.size()] != ';')
        std::abort();
    if (timeout > heldTimeout)
        std::abort();
    if (heldTimeout != 0 && KeepAliveIntervalSec(timeout) > timeout)
        std::abort();
}

void CheckPairs(const std::string& text)
{
    uint16_t first = 1, second = 2;
    if (ParsePortPair(text, first, second)) {
        uint16_t a = 0, b = 0;
        const std::string again = std::to_string(first) + "-" + std::to_string(second);
        if (!ParsePortPair(again, a, b) || a != first || b != second)
            std::abort();
    }
    int channelA = -1, channelB = -1;
    if (ParseChannelPair(text, channelA, channelB)) {
        if (channelA < 0 || channelA > 255 || channelB < 0 || channelB > 255)
            std::abort();
        int a = -1, b = -1;
        const std::string again = std::to_string(channelA) + "-" + std::to_string(channelB);
        if (!ParseChannelPair(again, a, b) || a != channelA || b != channelB)
            std::abort();
    }
}

void CheckTransport(const std::string& value, uint8_t selector)
{
    const TransportValue transport = ParseTransportValue(value);
    for (const auto* field : {&transport.serverPort, &transport.port, &transport.clientPort, &transport.interleaved,
                              &transport.destination, &transport.ttl}) {
        if (!*field)
            continue;
        if (!IsPartOf(**field, value))
            std::abort();
        CheckPairs(**field);
    }
    if (transport.multicast && !IsPartOf("multicast", value))
        std::abort();

    SdpMedia sdp;
    sdp.connectionAddress = (selector & 2) ? "239.1.2.3" : "0.0.0.0";
    sdp.port = (selector & 4) ? 0 : static_cast<uint16_t>(65535 - (selector & 8));
    sdp.rtcpMux = (selector & 16) != 0;
    sdp.connectionTtl = (selector & 32) ? 300 : 16;
    const auto target = ResolveMulticastTarget(transport, sdp, 5000, 5001);
    if (!target)
        return;
    if (target->group.empty() || target->ttl < 0 || target->ttl > 255)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const std::string value(reinterpret_cast<const char*>(data) + 1, size - 1);
    const unsigned heldTimeouts[] = {0, 1, 60, 0xFFFFFFFFu};
    CheckSession(value, heldTimeouts[selector & 3]);
    CheckTransport(value, selector);
    CheckPairs(value);
    return 0;
}
