#include "CorvaneChecker.h"

#include <boost/asio/ip/address.hpp>

namespace Corvane {

CorvaneChecker* CorvaneChecker::instance()
{
    static CorvaneChecker* checker = new CorvaneChecker;
    return checker;
}

CorvaneChecker::CorvaneChecker(QObject* parent)
    : QObject(parent)
{
}

bool CorvaneChecker::isValidIpAddress(const std::string& address) const
{
    boost::system::error_code error;
    boost::asio::ip::make_address(address, error);
    return !error;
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
