#include "MorvaxBroadcastProtocol.h"

#include <Log.h>

#include <QNetworkInterface>

#include <cerrno>
#include <cstring>
#include <optional>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Corvane::Core {

namespace {

// The interface's flags as the kernel has them now. Qt's list now and again
// reports an interface that is up as down on a busy machine, and a run would
// then send no request at all; the kernel's answer wins when it has one.
std::optional<unsigned> KernelFlags(const QString& name)
{
    const QByteArray bytes = name.toLocal8Bit();
    if (bytes.isEmpty() || bytes.size() >= IFNAMSIZ)
        return std::nullopt;
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return std::nullopt;
    ifreq request{};
    std::memcpy(request.ifr_name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    int rc = -1;
    do {
        rc = ::ioctl(sock, SIOCGIFFLAGS, &request);
    } while (rc < 0 && errno == EINTR);
    ::close(sock);
    if (rc < 0)
        return std::nullopt;
    return static_cast<unsigned short>(request.ifr_flags);
}

bool IsDiscoveryInterface(const QNetworkInterface& nic)
{
    if (!nic.isValid())
        return false;
    const auto type = nic.type();
    if (type != QNetworkInterface::Ethernet && type != QNetworkInterface::Wifi)
        return false;
    if (const auto flags = KernelFlags(nic.name()))
        return (*flags & IFF_BROADCAST) && (*flags & IFF_UP);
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
