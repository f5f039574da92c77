#include "ManualRegistrationInput.h"

#include <Utility/AddressInput.h>

#include <QRegularExpression>

namespace Corvane::Viewer {

namespace {
using AddressInput::IsIPv4;

// An IPv6 address as typed, with or without its brackets.
bool IsIPv6Address(const QString& text)
{
    return AddressInput::IsIPv6(text) || (text.startsWith(QLatin1Char('[')) && AddressInput::IsHost(text));
}
} // namespace

QString CheckManualRegistrationInput(const ManualRegistrationInput& in)
{
    const QString& type = in.type;
    if (in.id.isEmpty() || in.password.isEmpty())
        return QStringLiteral("Please check Id and Password.");
    if (type == QLatin1String("DDNS/P2P") && in.address.isEmpty())
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check product ID."));
    const bool hasPort = type != QLatin1String("DDNS/P2P") && type != QLatin1String("DDNS/SIP");
    if (hasPort && !AddressInput::IsPort(in.port))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check port."));
    if (type.startsWith(QLatin1String("IPv4")) && (!IsIPv4(in.address) || !IsIPv4(in.endIp)))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check IP address."));
    if (type.startsWith(QLatin1String("IPv6")) && !IsIPv6Address(in.address))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check IP address."));
    if (type.startsWith(QLatin1String("URL")) && !AddressInput::IsDeviceUrl(in.address))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check address."));
    if (type == QLatin1String("DDNS/SIP")) {
        static const QRegularExpression mac(QStringLiteral("^[0-9A-Fa-f]{12}$"));
        if (in.partnerByMac && !mac.match(in.address).hasMatch())
            return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check MAC address."));
        if (!in.partnerByMac && in.address.size() < 16)
            return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check the product number."));
    }
    return {};
}

} // namespace Corvane::Viewer
