/*
 * Assembles the text of a mail from its sender, recipients, subject and parts. The setters only
 * store values; toString() puts them together at each call, so without a fixed date two calls can
 * differ in Date, and with several parts they differ in the random boundary. Bcc addresses are
 * returned by getAllRecipients() for the envelope but are not written into the text.
 */
#include "MimeMessage.h"

#include "SmtpEncoding.h"

#include <QUuid>

namespace Corvane {

MimeMessage::MimeMessage(bool createAutoMimeContent)
    : m_autoMimeContent(createAutoMimeContent)
{
}

void MimeMessage::addRecipient(const EmailAddress& recipient, RecipientType type)
{
    m_recipients.emplace_back(recipient, type);
}

std::vector<EmailAddress> MimeMessage::getAllRecipients() const
{
    std::vector<EmailAddress> all;
    for (const auto& [address, type] : m_recipients)
        all.push_back(address);
    return all;
}

namespace {

QByteArray AddressList(const std::vector<std::pair<EmailAddress, MimeMessage::RecipientType>>& list,
                       MimeMessage::RecipientType wanted)
{
    QByteArray out;
    for (const auto& [address, type] : list) {
        if (type != wanted)
            continue;
        // The list goes on in a new line that begins with a space, as header folding requires;
        // without the space the next address would read as a header of its own.
        if (!out.isEmpty())
            out += ",\r\n ";
        out += SmtpEncoding::EncodeMailbox(address.getName(), address.getAddress());
    }
    return out;
}

} // namespace

QByteArray MimeMessage::toString() const
{
    QByteArray out;
    out += "From: " + SmtpEncoding::EncodeMailbox(m_sender.getName(), m_sender.getAddress()) + "\r\n";
    const QByteArray to = AddressList(m_recipients, To);
    if (!to.isEmpty())
        out += "To: " + to + "\r\n";
    const QByteArray cc = AddressList(m_recipients, Cc);
    if (!cc.isEmpty())
        out += "Cc: " + cc + "\r\n";
    out += "Subject: " + SmtpEncoding::EncodeHeaderText(m_subject) + "\r\n";
    const QDateTime date = m_date.isValid() ? m_date : QDateTime::currentDateTime();
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "MIME-Version: 1.0\r\n";

    if (!m_autoMimeContent || m_parts.size() == 1) {
        const MimeText single = m_parts.empty() ? MimeText() : m_parts.front();
        out += single.toMime();
    } else {
        // The characters =_ cannot occur in base64 or quoted-printable text, so a part encoded
        // that way cannot contain the boundary. The = is also why the value is quoted.
        const QByteArray boundary = "=_" + QUuid::createUuid().toByteArray(QUuid::Id128);
        out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        for (const MimeText& part : m_parts) {
            out += "--" + boundary + "\r\n";
            out += part.toMime();
            // A boundary counts only at the start of a line.
            if (!out.endsWith("\r\n"))
                out += "\r\n";
        }
        out += "--" + boundary + "--\r\n";
    }
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

} // namespace Corvane
