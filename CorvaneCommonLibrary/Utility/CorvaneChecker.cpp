/*
 * Answers yes or no on typed text and keeps no state; the address check converts to QString and
 * relies on AddressInput, so both accept the same forms.
 */
#include "CorvaneChecker.h"

#include "AddressInput.h"

namespace Corvane {

CorvaneChecker* CorvaneChecker::instance()
{
    // Never deleted, so it stays valid during static destruction.
    static CorvaneChecker* checker = new CorvaneChecker;
    return checker;
}

CorvaneChecker::CorvaneChecker(QObject* parent)
    : QObject(parent)
{
}

bool CorvaneChecker::isValidIpAddress(const std::string& address) const
{
    const QString text = QString::fromStdString(address);
    return AddressInput::IsIPv4(text) || AddressInput::IsIPv6(text);
}

bool CorvaneChecker::isAsciiText(const QString& text) const
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

} // namespace Corvane
