/*
 * Builds a text part in one pass, picking 7bit or base64 from the UTF-8 bytes themselves.
 */
#include "MimeText.h"

#include "SmtpEncoding.h"

namespace Corvane {

MimeText::MimeText(const QString& text)
    : m_text(text)
{
}

QByteArray MimeText::toMime() const
{
    // Line ends come first, because the 7bit check restarts its line count only at LF.
    const QByteArray body = SmtpEncoding::NormalizeLineEnds(m_text.toUtf8());
    QByteArray out = "Content-Type: text/plain; charset=utf-8\r\n";
    if (SmtpEncoding::IsSevenBitSafe(body)) {
        out += "Content-Transfer-Encoding: 7bit\r\n\r\n";
        out += body;
    } else {
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += SmtpEncoding::Base64Lines(body);
    }
    return out;
}

} // namespace Corvane
