#pragma once

#include <QString>

namespace Corvane {

// A mailbox: the address used in the SMTP envelope and the display name
// shown in the From/To headers.
class EmailAddress
{
public:
    EmailAddress() = default;
    EmailAddress(const QString& address, const QString& name = {});

    const QString& getAddress() const { return m_address; }
    const QString& getName() const { return m_name; }

    // True when the address can go into "MAIL FROM:<...>" / "RCPT TO:<...>"
    // and a header unchanged: not empty, no space, control character or
    // angle bracket that could end the command or start a new one.
    bool isValid() const;

private:
    QString m_address;
    QString m_name;
};

} // namespace Corvane
