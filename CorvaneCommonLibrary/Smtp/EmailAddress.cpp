/*
 * Holds an address and a name as given; nothing is checked until isValid() is called.
 */
#include "EmailAddress.h"

namespace Corvane {

EmailAddress::EmailAddress(const QString& address, const QString& name)
    : m_address(address)
    , m_name(name)
{
}

bool EmailAddress::isValid() const
{
    if (m_address.isEmpty() || m_address.size() > 254)
        return false;
    for (const QChar c : m_address) {
        const ushort u = c.unicode();
        // A comma separates mailboxes in a header list, so a@b passes and a@b,c@d does not.
        if (u <= 0x20 || u == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char(','))
            return false;
    }
    return m_address.contains(QLatin1Char('@'));
}

} // namespace Corvane
