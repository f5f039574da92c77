/*
 * Turns text into bytes that fit mail's line and character limits. Bodies are normalised to CRLF,
 * tested for 7bit use and otherwise wrapped as base64. Header values pass one plainness test: what
 * passes stays readable, the rest becomes encoded words. The functions share no state.
 */
#include "SmtpEncoding.h"

#include <algorithm>

namespace Corvane::SmtpEncoding {

QByteArray NormalizeLineEnds(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // An existing CRLF is consumed as one line end, so normalising twice changes nothing.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool IsSevenBitSafe(const QByteArray& text)
{
    int lineLength = 0;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || u >= 0x80)
            return false;
        if (c == '\n') {
            lineLength = 0;
            continue;
        }
        // The CR before an LF is counted too, so in CRLF text 997 characters is the longest line
        // that passes.
        if (++lineLength > 998)
            return false;
    }
    return true;
}

QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (int i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

namespace {

bool IsPlainHeaderText(const QByteArray& utf8, int maxLength)
{
    // Plain text holding "=?" could be decoded by a reader as an encoded word, so it gets encoded
    // itself.
    if (utf8.size() > maxLength || utf8.contains("=?"))
        return false;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f)
            return false;
    }
    return true;
}

// Encoded words of at most 75 characters: "=?utf-8?B?" + base64 + "?=" is
// 12 characters of frame, leaving 63 for base64, i.e. 45 octets of text.
QByteArray EncodedWords(const QByteArray& utf8)
{
    constexpr int kMaxChunk = 45;
    QByteArray out;
    int pos = 0;
    while (pos < utf8.size()) {
        // If a two-byte character starts at offset 44, end steps back from 45 to 44 and the next
        // word takes it whole.
        int end = std::min<int>(pos + kMaxChunk, utf8.size());
        // Never split a multi-byte character between two words.
        while (end < utf8.size() && end > pos
               && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Stepping back to pos would loop forever; cutting at the full chunk guarantees progress.
        if (end == pos)
            end = std::min<int>(pos + kMaxChunk, utf8.size());
        // Readers drop the white space between adjacent encoded words, so the fold adds no space
        // to the text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?utf-8?B?" + utf8.mid(pos, end - pos).toBase64() + "?=";
        pos = end;
    }
    return out;
}

} // namespace

QByteArray EncodeHeaderText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (IsPlainHeaderText(utf8, 900))
        return utf8;
    return EncodedWords(utf8);
}

QByteArray EncodeMailbox(const QString& name, const QString& address)
{
    const QByteArray addr = "<" + address.toUtf8() + ">";
    if (name.isEmpty())
        return addr;
    const QByteArray utf8 = name.toUtf8();
    if (IsPlainHeaderText(utf8, 200)) {
        QByteArray quoted = "\"";
        for (const char c : utf8) {
            // A quote or backslash would end or alter the quoted string: a"b is written as "a\"b".
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return quoted + "\" " + addr;
    }
    return EncodedWords(utf8) + " " + addr;
}

} // namespace Corvane::SmtpEncoding
