#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// How a device is reached; given by the core in the connect request and
// stored with the device (T_DEVICE).
struct DeviceConnectionInfo
{
    std::int32_t deviceProtocolType = 0;
    std::int32_t mediaProtocolType = 0; // 0 RTP_RTSP, 1 UDP unicast, 2 RTSP_HTTP, 3 multicast, 4 chosen at connect
    std::int32_t connectionType = 0;    // how the user asked to reach the device
    std::int32_t connectedType = 0;     // how the last successful connection was made
    std::string host;                   // host name, address or URL entered by the user
    std::string ip;                     // the address actually dialled
    std::uint16_t httpPort = 80;
    std::string user;
    std::string password; // clear in memory; the database keeps it enciphered
    bool isSSL = false;
    std::uint16_t httpsPort = 443;
    std::uint16_t rtspPort = 554;
    bool use = true;
    std::string productP2PID;
    bool usageDtlsMode = true;
    std::string macAddress; // without colons
    std::int32_t registrationMsec = 0;
};

} // namespace Corvane::Core
