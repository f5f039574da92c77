#pragma once

// How the last connection of a device was made (connectedType of its
// connection information), with the two names the logs use: the long one in
// the device log ("Protocol(...)"), the short one in the performance log
// ("접속방식: ..."). Also the performance logger the connect writes to.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <memory>

namespace Corvane::Device {

enum class ConnectedType : int32_t {
    StaticIPv4 = 0,
    CorvaneDDNS = 1,
    HttpUrl = 2,
    P2P = 3,
    P2PRelay = 4,
    StaticIPv6 = 5,
    Z4DDNS = 6,
    Z4Sip = 7,
    Z4SipRelay = 8,
};

inline const char* ConnectedTypeLongName(int32_t type)
{
    switch (type) {
    case 1: return "CorvaneDDNS";
    case 2: return "HttpUrl";
    case 3: return "P2P";
    case 4: return "P2P_RELAY";
    case 5: return "StaticIPv6";
    case 6: return "Z4_DDNS";
    case 7: return "Z4_SIP";
    case 8: return "Z4_SIP_RELAY";
    default: return "StaticIPv4"; // 0 and every unknown value
    }
}

inline const char* ConnectedTypeShortName(int32_t type)
{
    switch (type) {
    case 0: return "IPv4";
    case 1: return "DDNS";
    case 2: return "URL";
    case 3: return "P2P";
    case 4: return "P2P_RELAY";
    case 5: return "IPv6";
    case 6: return "Z4_DDNS";
    case 7: return "Z4_SIP";
    case 8: return "Z4_SIP_RELAY";
    default: return "URL";
    }
}

// The "perform" logger (performance.log); the default logger until logging
// is set up, so early lines are not lost.
inline std::shared_ptr<spdlog::logger> getPerformLogger()
{
    if (auto logger = spdlog::get("perform"))
        return logger;
    return spdlog::default_logger();
}

} // namespace Corvane::Device
