#include "MorvaxBroadcastProtocol.h"

#include <Log.h>

#include <QNetworkInterface>

namespace Corvane::Core {

namespace {

bool IsDiscoveryInterface(const QNetworkInterface& nic)
{
    if (!nic.isValid())
        return false;
    const auto type = nic.type();
    if (type != QNetworkInterface::Ethernet && type != QNetworkInterface::Wifi)
        return false;
    const auto flags = nic.flags();
    return flags.testFlag(QNetworkInterface::CanBroadcast) && flags.testFlag(QNetworkInterface::IsUp);
}

template <class Take>
QList<QNetworkAddressEntry> Collect(Take take)
{
    CLOG_DEBUG(LogTag::Service, "Start GetDiscoverySources()");
    QList<QNetworkAddressEntry> sources;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!IsDiscoveryInterface(nic))
            continue;
        CLOG_TRACE(LogTag::None, "nic:: {}", nic.hardwareAddress().toStdString());
        take(nic, sources);
    }
    return sources;
}

} // namespace

QList<QNetworkAddressEntry> GetDiscoverySources()
{
    return Collect([](const QNetworkInterface& nic, QList<QNetworkAddressEntry>& sources) {
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            CLOG_TRACE(LogTag::None, "--addr:: {}", entry.ip().toString().toStdString());
            sources.append(entry);
            break;
        }
    });
}

QList<QNetworkAddressEntry> GetIPv6DiscoverySources()
{
    return Collect([](const QNetworkInterface& nic, QList<QNetworkAddressEntry>& sources) {
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv6Protocol)
                continue;
            const std::string text = entry.ip().toString().toStdString();
            CLOG_TRACE(LogTag::None, "--addr:: {}", text);
            CLOG_WARN(LogTag::Service, "IPv6 address from {}.", text);
            sources.append(entry);
        }
    });
}

} // namespace Corvane::Core
