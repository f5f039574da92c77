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

std::vector<DiscoverySource> FromSystem(QList<QNetworkAddressEntry> (*list)())
{
    std::vector<DiscoverySource> sources;
    for (const auto& entry : list())
        sources.push_back(ToSource(entry));
    return sources;
}

} // namespace

std::vector<DiscoverySource> DiscoveryTransport::Ipv4Sources() const
{
    return ipv4Sources ? ipv4Sources() : FromSystem(&GetDiscoverySources);
}

std::vector<DiscoverySource> DiscoveryTransport::Ipv6Sources() const
{
    return ipv6Sources ? ipv6Sources() : FromSystem(&GetIPv6DiscoverySources);
}

} // namespace Corvane::Core
