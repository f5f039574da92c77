/*
 * Walks the text of an INI settings file and reports the first value that would make QSettings
 * deserialise a type the file's owner does not store. fileProblem() reads the file and passes its
 * bytes to problem(), which takes logical lines from NextLine(), keeps the current section and
 * splits values with ValueTexts(). A text in "@Variant(" or "@DateTime(" form goes on to
 * variantProblem(), which reads only the type header, never the value behind it. The parsing
 * helpers have to follow Qt's reader step by step: a value split differently here would not be the
 * one Qt loads.
 */
#include "Settings/SettingsFileGuard.h"

#include <QDataStream>
#include <QFile>
#include <QMetaType>
#include <QStringList>
#include <QTextCodec>

#include <utility>

namespace Corvane {

namespace {

// The INI syntax as Qt 5 reads it (QSettings' INI reader): the same line
// splitting, the same value unescaping, the same codec choice. Only the
// values matter here; keys are decoded just enough to name them.

constexpr char kSpace = 0x1;
constexpr char kSpecial = 0x2;

// A line break is both blank and special: as a blank it is skipped before a line starts, as a
// special character it stops the scan inside one.
char Traits(char c)
{
    switch (c) {
    case '\t':
    case ' ': return kSpace;
    case '\n':
    case '\r': return kSpace | kSpecial;
    case '"':
    case ';':
    case '=':
    case '\\': return kSpecial;
    default: return 0;
    }
}

// Offsets count from the start of the whole text, not of the line. `equals` is the first unquoted
// '=', or -1 when there is none.
struct Line
{
    int start = 0;
    int length = 0;
    int equals = -1;
};

// One logical line from `position`: leading blanks skipped, a quoted part
// may span line breaks, a backslash takes the next character with it, and
// a ';' at the start makes the rest of the line a comment.
bool NextLine(const QByteArray& data, int& position, Line& line)
{
    // A false result means the text is used up, since a line stopped by a break or a ';' holds at
    // least one character. `position` is left on that stopping character, and the next call skips
    // the break or reads the ';' as a comment.
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = position;
    while (line.start < size && (Traits(data.at(line.start)) & kSpace))
        ++line.start;
    int i = line.start;
    while (i < size) {
        while (!(Traits(data.at(i)) & kSpecial)) {
            if (++i == size)
                goto done;
        }
        {
            const char c = data.at(i++);
            if (c == '=') {
                // Only the first unquoted '=' splits key from value, so "a=b=c" has the value
                // "b=c". `i` is already past the character, hence i - 1.
                if (!inQuotes && line.equals == -1)
                    line.equals = i - 1;
            } else if (c == '\n' || c == '\r') {
                // The start can sit on a line break here only after a comment was skipped. Moving
                // it on keeps the comment from yielding a line of its own.
                if (i == line.start + 1) {
                    ++line.start;
                } else if (!inQuotes) {
                    --i;
                    goto done;
                }
            } else if (c == '\\') {
                if (i < size) {
                    const char escaped = data.at(i++);
                    if (i < size) {
                        const char next = data.at(i);
                        // "\r\n" or "\n\r" after a backslash is taken as one break; otherwise its
                        // second byte would end the line in the middle of the value.
                        if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                            ++i;
                    }
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else { // ';'
                if (i == line.start + 1) {
                    while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                        ++i;
                    // The start moves to the break that ends the comment, which the line break
                    // branch then drops. A ';' further on in an unquoted line ends that line
                    // instead: "a=1;b" gives "a=1", and the next call begins at the ';'.
                    line.start = i;
                } else if (!inQuotes) {
                    --i;
                    goto done;
                }
            }
        }
    }
done:
    position = i;
    line.length = i - line.start;
    return line.length > 0;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value's texts: one, or the items of a comma-separated list. Escapes
// (\n, \x41, \101, ...), quotes and the trimming of unquoted blanks as Qt
// applies them; plain runs go through `codec` (UTF-8 after a byte order
// mark) or are read as Latin-1.
QStringList ValueTexts(const QByteArray& data, int from, int to, QTextCodec* codec)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                       {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringList items;
    QString text;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;
    // Trimming never shortens `text` below this length. It moves up after escapes and closing
    // quotes, so in a value ending in \x20 and two plain blanks the escaped blank stays and the
    // plain ones go.
    int chopLimit = 0;

    const auto chopTrailingBlanks = [&text](int limit) {
        int n = text.size() - 1;
        while (n >= limit && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
            text.truncate(n--);
    };
    // The end of the value; an escape at its very end keeps trailing blanks.
    const auto finish = [&](bool chop) {
        if (chop)
            chopTrailingBlanks(chopLimit);
        items.append(text);
        return items;
    };
    const auto skipBlanks = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
    };

    skipBlanks();
    chopLimit = text.size();
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            ++i;
            if (i >= to)
                return finish(false);
            const char escaped = data.at(i++);
            bool named = false;
            for (const auto& pair : kEscapes) {
                if (escaped == pair[0]) {
                    text += QLatin1Char(pair[1]);
                    named = true;
                    break;
                }
            }
            if (named) {
                chopLimit = text.size();
                continue;
            }
            if (escaped == 'x') {
                if (i < to && HexValue(data.at(i)) >= 0) {
                    // A character keeps the low 16 bits of a long escape.
                    unsigned value = 0;
                    // Takes as many digits as follow: \x12345 passes through 0x1234 and ends as
                    // 0x2345.
                    while (i < to && HexValue(data.at(i)) >= 0)
                        value = ((value << 4) + static_cast<unsigned>(HexValue(data.at(i++)))) & 0xffffu;
                    text += QChar(static_cast<ushort>(value));
                    if (i >= to)
                        return finish(false);
                    chopLimit = text.size();
                    continue;
                }
                if (i >= to)
                    return finish(false);
            } else if (escaped >= '0' && escaped <= '7') {
                // The first digit is already consumed: \101 builds 1, then 8, then 65, the letter
                // A.
                unsigned value = static_cast<unsigned>(escaped - '0');
                while (i < to && data.at(i) >= '0' && data.at(i) <= '7')
                    value = ((value << 3) + static_cast<unsigned>(data.at(i++) - '0')) & 0xffffu;
                text += QChar(static_cast<ushort>(value));
                if (i >= to)
                    return finish(false);
                chopLimit = text.size();
                continue;
            } else if (escaped == '\n' || escaped == '\r') {
                if (i < to) {
                    const char next = data.at(i);
                    if ((next == '\n' || next == '\r') && next != escaped)
                        ++i;
                }
            }
            // Any other escaped character is dropped.
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                // Blanks between a closing quote and what follows are not part of the text.
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            // Blanks inside quotes count, so an item that had any quotes is not trimmed. The flag
            // belongs to one item and is cleared for the next.
            if (!quoted)
                chopTrailingBlanks(chopLimit);
            items.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = text.size();
        } else {
            // The run takes its first character untested because that may be a comma inside
            // quotes, which is plain text. Testing it would leave `i` in place and the loop would
            // never end.
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
                ++j;
            // The characters that end a run are all ASCII, so a run handed to the codec never
            // stops inside a multi-byte UTF-8 sequence.
            if (codec) {
                text += codec->toUnicode(data.constData() + i, j - i);
            } else {
                for (int k = i; k < j; ++k)
                    text += QLatin1Char(data.at(k));
            }
            i = j;
        }
    }
    return finish(!quoted);
}

// Serves the report only: blanks before the '=' are dropped and percent escapes stay as written.
// Section "Main/" and the line "UseController = 1" give "Main/UseController".
QString KeyText(const QByteArray& data, const Line& line, const QString& section)
{
    int end = line.equals;
    while (end > line.start && (data.at(end - 1) == ' ' || data.at(end - 1) == '\t'))
        --end;
    return section + QString::fromLatin1(data.mid(line.start, end - line.start));
}

QString SectionText(const QByteArray& data, const Line& line)
{
    // The search covers the rest of the text, so the bracket found may belong to a later line. In
    // that case, or with no bracket at all, the name runs to the end of this line.
    const int close = data.indexOf(']', line.start);
    const int end = close == -1 || close >= line.start + line.length ? line.start + line.length : close;
    const QByteArray name = data.mid(line.start + 1, end - line.start - 1).trimmed();
    // Keys of the general section carry no prefix in QSettings, whatever the case of its name.
    if (name.isEmpty() || qstricmp(name.constData(), "general") == 0)
        return QString();
    return QString::fromLatin1(name) + QLatin1Char('/');
}

} // namespace

SettingsFileGuard::SettingsFileGuard(QList<QByteArray> storedTypeNames)
{
    // The types must be registered before the guard is built. A name Qt does not know yet is
    // dropped here, and if it is registered later, values of that type are reported as foreign.
    for (const QByteArray& name : storedTypeNames) {
        const int type = QMetaType::type(name.constData());
        if (type != QMetaType::UnknownType)
            m_storedTypes.append(type);
    }
}

QString SettingsFileGuard::variantProblem(const QByteArray& payload, bool dateTimeForm) const
{
    // The stream QVariant::load reads: the type number, for the later form a
    // null flag, then for a user type its name.
    QDataStream stream(payload);
    stream.setVersion(dateTimeForm ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
    quint32 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok || type == QMetaType::UnknownType)
        return {}; // read as nothing
    // Qt 4 numbered user types 127; a Qt 4 stream may also carry Qt 5's
    // number.
    const bool userType = type == QMetaType::User || (!dateTimeForm && type == 127);
    // The stored list is consulted for user types only; a built-in type number is reported at
    // once, even if its name was passed to the constructor.
    if (!userType)
        return QStringLiteral("type %1").arg(type);
    // Skipping this byte would make the length of the name start one byte too early.
    if (dateTimeForm) {
        qint8 isNull = 0;
        stream >> isNull;
    }
    QByteArray name;
    stream >> name;
    // Ids are compared rather than names, so another registered name for a stored type is accepted
    // too.
    const int named = QMetaType::type(name.constData());
    if (named == QMetaType::UnknownType || m_storedTypes.contains(named))
        return {};
    return QStringLiteral("type \"%1\"").arg(QString::fromLatin1(name.constData()));
}

QString SettingsFileGuard::problem(const QByteArray& iniText) const
{
    QTextCodec* codec = nullptr;
    int position = 0;
    // The mark is stepped over as well, or it would become part of the first key or hide a '[' at
    // the start.
    if (iniText.startsWith("\xef\xbb\xbf")) {
        codec = QTextCodec::codecForName("UTF-8");
        position = 3;
    }
    QString section;
    Line line;
    while (NextLine(iniText, position, line)) {
        if (iniText.at(line.start) == '[') {
            // The prefix holds for the lines that follow until the next header replaces it.
            section = SectionText(iniText, line);
            continue;
        }
        if (line.equals == -1)
            continue;
        for (const QString& text : ValueTexts(iniText, line.equals + 1, line.start + line.length, codec)) {
            // The closing bracket is required but not cut off; it stays as a last byte of the
            // payload that the header check does not need.
            if (!text.endsWith(QLatin1Char(')')))
                continue;
            const bool variantForm = text.startsWith(QLatin1String("@Variant("));
            const bool dateTimeForm = text.startsWith(QLatin1String("@DateTime("));
            if (!variantForm && !dateTimeForm)
                continue;
            // The prefixes are 9 and 10 characters long, and toLatin1() turns each character below
            // 256 back into one byte. For "@Variant(\0\0\0K)" the payload starts with the bytes 0,
            // 0, 0, 75, read big-endian as type 75.
            const QString why = variantProblem(text.mid(variantForm ? 9 : 10).toLatin1(), dateTimeForm);
            if (!why.isEmpty())
                return QStringLiteral("the value of %1 is stored as %2").arg(KeyText(iniText, line, section), why);
        }
    }
    return {};
}

QString SettingsFileGuard::fileProblem(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Checked before readAll(), so an oversized file is never loaded into memory. A file of
    // exactly the limit still passes.
    if (file.size() > MaxFileSize)
        return QStringLiteral("it is larger than %1 MiB").arg(MaxFileSize / (1024 * 1024));
    return problem(file.readAll());
}

} // namespace Corvane
