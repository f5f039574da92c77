#pragma once

#include <QObject>
#include <QString>

#include <string>

namespace Corvane {

// Checks the device screens apply to what the user typed; the screens show
// their own messages when a check fails.
class CorvaneChecker : public QObject
{
    Q_OBJECT

public:
    // The process-wide instance, created on first use.
    static CorvaneChecker* instance();

    explicit CorvaneChecker(QObject* parent = nullptr);

    // True when the text is an IPv4 or an IPv6 address.
    bool isValidIpAddress(const std::string& address) const;
    // True when no character is above 127.
    bool isAsciiText(const QString& text) const;
};

} // namespace Corvane
