#include "ManualRegistrationInput.h"

#include <QRegularExpression>

namespace Corvane::Viewer {

namespace {
bool IsDottedIpv4(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)$"));
    return pattern.match(text).hasMatch();
}
} // namespace

QString CheckManualRegistrationInput(const ManualRegistrationInput& in)
{
    const QString& type = in.type;
    if (in.id.isEmpty() || in.password.isEmpty())
        return QStringLiteral("Please check Id and Password.");
    if (type == QLatin1String("DDNS/P2P") && in.address.isEmpty())
        return QStringLiteral("Please check product ID.");
    const bool hasPort = type != QLatin1String("DDNS/P2P") && type != QLatin1String("DDNS/SIP");
    if (hasPort && (in.port.isEmpty() || in.port == QLatin1String("0")))
        return QStringLiteral("Please check port.");
    if (type.startsWith(QLatin1String("IPv4")) && (!IsDottedIpv4(in.address) || !IsDottedIpv4(in.endIp)))
        return QStringLiteral("Please check IP address.");
    if (type.startsWith(QLatin1String("IPv6")) && in.address.isEmpty())
        return QStringLiteral("Please check IP address.");
    if (type.startsWith(QLatin1String("URL")) && in.address.isEmpty())
        return QStringLiteral("Please check address.");
    if (type == QLatin1String("DDNS/SIP")) {
        if (in.partnerByMac && in.address.size() < 12)
            return QStringLiteral("Please check MAC address.");
        if (!in.partnerByMac && in.address.size() < 16)
            return QStringLiteral("Please check the product number.");
    }
    return {};
}

} // namespace Corvane::Viewer
