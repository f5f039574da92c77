#include "DiscoveryTransport.h"

#include "MorvaxBroadcastProtocol.h"

#include <net/if.h>

namespace Corvane::Core {

namespace {

// Qt writes a link-local address with its zone ("fe80::1%eth0"); a socket
// binds the bare address and carries the zone as the scope id.
DiscoverySource ToSource(const QNetworkAddressEntry& entry)
{
    DiscoverySource source;
    QString text = entry.ip().toString();
    const int percent = text.indexOf('%');
    if (percent >= 0)
        text.truncate(percent);
    source.address = text.toStdString();
    const QString zone = entry.ip().scopeId();
    if (!zone.isEmpty()) {
        bool numeric = false;
        const uint index = zone.toUInt(&numeric);
        source.scopeId = numeric ? index : ::if_nametoindex(zone.toLocal8Bit().constData());
    }
    return source;
}

} // namespace

std::vector<DiscoverySource> DiscoveryTransport::Ipv4Sources() const
{
    if (ipv4Sources)
        return ipv4Sources();
    std::vector<DiscoverySource> sources;
    for (const auto& entry : GetDiscoverySources())
        sources.push_back(ToSource(entry));
    return sources;
}

std::vector<DiscoverySource> DiscoveryTransport::Ipv6Sources() const
{
    if (ipv6Sources)
        return ipv6Sources();
    std::vector<DiscoverySource> sources;
    for (const auto& entry : GetIPv6DiscoverySources())
        sources.push_back(ToSource(entry));
    return sources;
}

} // namespace Corvane::Core
