#pragma once

#include <string>

namespace Corvane::Core {

// One device found by a discovery run (IPv4 broadcast or IPv6 multicast),
// as the registration screens list it.
struct DiscoveryDeviceInfo
{
    int ipType = 0;      // 0 IPv4, 1 IPv6
    int type = 2;        // 2: found by discovery
    int networkMode = 0; // 0 static, 1 DHCP, 2 third mode
    std::string manufacturer;
    std::string model;
    std::string ipAddress;
    std::string subnetMask;
    std::string gateway;
    std::string macAddress;
    int devicePort = 0;
    int httpPort = 0;
    int httpsPort = 0;
    bool isHttps = false;
    bool discoveryFlag1 = false;
    bool discoveryFlag2 = false;
    bool replyFlag = false;
    bool discoveryFlag3 = false;
    bool passwordReset = false;
    bool supportPasswordEncryption = false;
    std::string nonce; // at most 20 characters
};

} // namespace Corvane::Core
