#pragma once

#include <string>

namespace Corvane::Core {

// Network settings of one discovered device: what to apply (with the
// device account) in an IP-setting request, what the device reported in
// the answer.
struct IpSettingResult
{
    int networkMode = 0;
    bool supportPasswordEncryption = false;
    int devicePort = 0;
    int httpPort = 0;
    std::string ipAddress;
    std::string subnetMask;
    std::string gateway;
    std::string macAddress;
    std::string id;
    std::string password; // never logged
    std::string nonce;
};

} // namespace Corvane::Core
