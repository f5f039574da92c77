#pragma once

// Hands the remote-access settings of the service configuration to the
// lookup clients, which every device client makes for itself: the maker's
// DDNS directory host and the partner DDNS service (host, SEED key and IV).
// Also loads OpenSSL's legacy provider, which the partner DDNS needs.

#include <map>
#include <string>

namespace Corvane::Core {

// `settings` is CoreServiceConfig::remoteAccess. A key or IV that is not 32
// hexadecimal digits is left out with an error line (its value never
// logged), so partner lookups fail cleanly.
void ApplyRemoteAccessSettings(const std::map<std::string, std::string>& settings);

} // namespace Corvane::Core
