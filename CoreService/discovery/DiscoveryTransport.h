#pragma once

// Where the discovery protocol's datagrams go and how long a run lasts. The
// defaults are the protocol's; tests replace the sources, the destination
// and the ports so that a device emulator can answer on loopback, and
// shorten the periods.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Corvane::Core {

struct DiscoverySource {
    std::string address;      // numeric text without a scope suffix
    std::uint32_t scopeId = 0; // interface index of a link-local IPv6 address, else 0
};

struct DiscoveryTransport {
    std::function<std::vector<DiscoverySource>()> ipv4Sources; // empty: the host's interfaces
    std::function<std::vector<DiscoverySource>()> ipv6Sources; // empty: the host's interfaces
    std::string ipv4Destination = "255.255.255.255";
    std::string ipv6Destination = "ff02::1111";
    std::uint16_t requestPort = 7701;
    std::uint16_t replyPort = 7711;
    std::chrono::milliseconds runTimeout{5000};
    std::chrono::milliseconds aggregationPeriod{50};
    // How long an IP setting or a first password waits for its device before
    // its caller is answered with NoResponse.
    std::chrono::milliseconds answerTimeout{10000};

    std::vector<DiscoverySource> Ipv4Sources() const;
    std::vector<DiscoverySource> Ipv6Sources() const;
};

} // namespace Corvane::Core
