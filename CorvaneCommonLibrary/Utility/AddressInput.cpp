/*
 * Decides whether a typed text is an address, a port, a mask or a URL, without changing it. Small
 * character tests carry the address checks, and those carry IsUrl, which cuts the text into
 * scheme, host and port and hands each piece to its own check. IsDeviceUrl only adds a scheme
 * where none is given and leaves the rest to IsUrl. The functions keep no state, so they can be
 * called in any order.
 */
#include "AddressInput.h"

#include <QHostAddress>

#include <algorithm>

namespace Corvane::AddressInput {

namespace {

// Takes '0' to '9' alone, where QChar::isDigit would also take the digits of other scripts. An
// empty text is refused, so callers need no check of their own.
bool IsDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

bool IsAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

// The four numbers of a dotted IPv4 address; false when `text` is none.
bool Ipv4Parts(const QString& text, unsigned parts[4])
{
    const QStringList fields = text.split(QLatin1Char('.'));
    if (fields.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString& field = fields[i];
        // At most three digits reach toUInt, so the number cannot overflow before it is compared
        // with 255.
        if (!IsDigits(field) || field.size() > 3 || (field.size() > 1 && field.front() == '0'))
            return false;
        parts[i] = field.toUInt();
        if (parts[i] > 255)
            return false;
    }
    return true;
}

bool IsLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    return std::all_of(label.begin(), label.end(), [](QChar c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

} // namespace

bool IsIPv4(const QString& text)
{
    unsigned parts[4];
    return Ipv4Parts(text, parts);
}

bool IsIPv6(const QString& text)
{
    // QHostAddress can parse a zone after '%', so a text with one is turned away before it gets
    // there.
    if (!text.contains(QLatin1Char(':')) || text.contains(QLatin1Char('%')) || !IsAscii(text))
        return false;
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool IsHostName(const QString& text)
{
    QString name = text;
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return false;
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return false;
    const QStringList labels = name.split(QLatin1Char('.'));
    // A leading dot or two dots in a row leave an empty label, which IsLabel refuses.
    return std::all_of(labels.begin(), labels.end(), IsLabel);
}

bool IsHost(const QString& text)
{
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        return IsIPv6(text.mid(1, text.size() - 2));
    // An empty pair of brackets also comes here and fails, since no check below takes a bracket.
    return IsIPv4(text) || IsIPv6(text) || IsHostName(text);
}

bool IsPort(const QString& text)
{
    // Five digits at most keep toInt from overflowing; 65536 to 99999 fall to the range check.
    if (!IsDigits(text) || text.size() > 5)
        return false;
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

bool IsSubnetMask(const QString& text)
{
    unsigned parts[4];
    if (!Ipv4Parts(text, parts))
        return false;
    const quint32 mask = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
    // Ones then zeros: the inverted mask plus one is a power of two.
    const quint32 hostBits = ~mask;
    return mask != 0 && (hostBits & (hostBits + 1)) == 0;
}

bool IsUrl(const QString& text, const QStringList& schemes, bool asciiOnly)
{
    if (text.isEmpty() || (asciiOnly && !IsAscii(text)))
        return false;
    const int separator = text.indexOf(QLatin1String("://"));
    if (separator <= 0)
        return false;
    const QString scheme = text.left(separator);
    if (!schemes.contains(scheme, Qt::CaseInsensitive))
        return false;
    const QString rest = text.mid(separator + 3);
    int end = rest.size();
    // The authority ends at whichever stop comes first: "host:80?a=/b" is cut at '?' and leaves
    // "host:80".
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString authority = rest.left(end);
    // Only the authority is searched, so an '@' in the path or query is allowed.
    if (authority.contains(QLatin1Char('@')))
        return false;
    QString host = authority;
    QString port;
    if (authority.startsWith(QLatin1Char('['))) {
        const int close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // The brackets stay on, so that IsHost takes the text between them as IPv6 and as nothing
        // else.
        host = authority.left(close + 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                return false;
            port = after.mid(1);
            if (!IsPort(port))
                return false;
        }
        return IsHost(host);
    }
    const int colon = authority.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = authority.left(colon);
        port = authority.mid(colon + 1);
        // A colon with nothing after it is refused too, as IsPort takes no empty text.
        if (!IsPort(port))
            return false;
    }
    // A bare IPv6 address has no place in a URL without its brackets.
    return IsIPv4(host) || IsHostName(host);
}

bool IsDeviceUrl(const QString& text)
{
    const QStringList web = {QStringLiteral("http"), QStringLiteral("https")};
    if (text.contains(QLatin1String("://")))
        return IsUrl(text, web, true);
    return IsUrl(QStringLiteral("http://") + text, web, true);
}

} // namespace Corvane::AddressInput
