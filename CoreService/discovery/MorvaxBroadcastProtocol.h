#pragma once

// Which local addresses the discovery protocol sends from: the first IPv4
// address of every Ethernet or Wi-Fi interface that is up and can
// broadcast, or every IPv6 address of such interfaces. Read afresh on every
// call; nothing is cached.

#include <QList>
#include <QNetworkAddressEntry>

namespace Corvane::Core {

QList<QNetworkAddressEntry> GetDiscoverySources();
QList<QNetworkAddressEntry> GetIPv6DiscoverySources();

} // namespace Corvane::Core
