#pragma once

// The IPv4 address each device reported for its MAC address in the last
// discovery reply seen from it. The first-password exchange takes a
// device's RSA key only from that address, so another host on the network
// cannot hand us its own key for someone else's device. Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Corvane::Core {

class DiscoveredAddressBook
{
public:
    void Record(const std::string& macAddress, const std::string& ipAddress);
    std::optional<std::string> AddressOf(const std::string& macAddress) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_addresses;
};

} // namespace Corvane::Core
