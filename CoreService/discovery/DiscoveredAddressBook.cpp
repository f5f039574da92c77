#include "DiscoveredAddressBook.h"

namespace Corvane::Core {

void DiscoveredAddressBook::Record(const std::string& macAddress, const std::string& ipAddress)
{
    if (macAddress.empty() || ipAddress.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_addresses[macAddress] = ipAddress;
}

std::optional<std::string> DiscoveredAddressBook::AddressOf(const std::string& macAddress) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_addresses.find(macAddress);
    if (it == m_addresses.end())
        return std::nullopt;
    return it->second;
}

} // namespace Corvane::Core
