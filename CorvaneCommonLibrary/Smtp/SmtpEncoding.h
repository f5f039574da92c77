#pragma once

#include <QByteArray>
#include <QString>

namespace Corvane::SmtpEncoding {

// Every lone CR or LF becomes CRLF.
QByteArray NormalizeLineEnds(const QByteArray& text);

// True when the text is 7-bit ASCII without NUL and no line is longer than
// 998 octets (RFC 5322 section 2.1.1).
bool IsSevenBitSafe(const QByteArray& text);

// Base64 in lines of 76 characters, each ended by CRLF.
QByteArray Base64Lines(const QByteArray& data);

// An unstructured header value (Subject): kept as it is when it is short
// printable ASCII, otherwise RFC 2047 "B" encoded words of at most 75
// characters, split only between UTF-8 characters and folded with CRLF SP.
// The result never holds a bare CR or LF, so a value cannot add a header.
QByteArray EncodeHeaderText(const QString& text);

// "name <address>" for From/To: a printable ASCII name as a quoted string,
// any other name as encoded words; no name gives "<address>".
QByteArray EncodeMailbox(const QString& name, const QString& address);

} // namespace Corvane::SmtpEncoding
