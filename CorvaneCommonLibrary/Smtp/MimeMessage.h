#pragma once

#include "EmailAddress.h"
#include "MimeText.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

namespace Corvane {

// A message to send: sender, recipients, subject and text parts.
class MimeMessage
{
public:
    enum RecipientType { To = 0, Cc = 1, Bcc = 2 };

    // createAutoMimeContent: the message writes its own MIME structure (one
    // text part as the body, several parts as multipart/mixed).
    explicit MimeMessage(bool createAutoMimeContent = true);

    void setSender(const EmailAddress& sender) { m_sender = sender; }
    void addRecipient(const EmailAddress& recipient, RecipientType type = To);
    void setSubject(const QString& subject) { m_subject = subject; }
    void addPart(const MimeText& part) { m_parts.push_back(part); }
    // Fixes the Date header (tests); the current time otherwise.
    void setDate(const QDateTime& date) { m_date = date; }

    const EmailAddress& getSender() const { return m_sender; }
    // Every envelope recipient, Bcc included.
    std::vector<EmailAddress> getAllRecipients() const;
    const QString& getSubject() const { return m_subject; }

    // The whole message with CRLF line ends, before dot-stuffing.
    QByteArray toString() const;

private:
    bool m_autoMimeContent;
    EmailAddress m_sender;
    std::vector<std::pair<EmailAddress, RecipientType>> m_recipients;
    QString m_subject;
    std::vector<MimeText> m_parts;
    QDateTime m_date;
};

} // namespace Corvane
