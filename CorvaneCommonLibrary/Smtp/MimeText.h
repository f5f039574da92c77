#pragma once

#include <QByteArray>
#include <QString>

namespace Corvane {

// One text/plain part of a message (UTF-8).
class MimeText
{
public:
    explicit MimeText(const QString& text = {});

    void setText(const QString& text) { m_text = text; }
    const QString& getText() const { return m_text; }

    // Header lines and body of the part, CRLF line ends, ready to be placed
    // in a message: 7bit when the text is ASCII with short lines, base64
    // otherwise so that no line breaks the 998-octet limit.
    QByteArray toMime() const;

private:
    QString m_text;
};

} // namespace Corvane
