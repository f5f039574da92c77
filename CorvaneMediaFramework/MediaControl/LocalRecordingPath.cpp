#include "LocalRecordingPath.h"

#include <QDir>
#include <QFileInfo>

namespace Corvane::Media {

namespace {

bool IsUnsafe(QChar c)
{
    const ushort code = c.unicode();
    if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0))
        return true;
    switch (code) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line
               || c.category() == QChar::Separator_Paragraph;
    }
}

} // namespace

QString LocalRecordingPath::SafeComponent(const QString& text, int maxLength)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(IsUnsafe(c) ? QChar('_') : c);
    // No run of dots longer than one: ".." can never appear, in the middle
    // or as the whole name.
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("_."));
    if (out.size() > maxLength) {
        out.truncate(maxLength);
        // Do not leave half of a surrogate pair behind.
        if (!out.isEmpty() && out.at(out.size() - 1).isHighSurrogate())
            out.chop(1);
    }
    if (out.isEmpty() || out == QStringLiteral("."))
        out = QStringLiteral("_");
    return out;
}

QString LocalRecordingPath::FileName(const QString& base, const QString& deviceName, const QString& extension)
{
    const QString device = SafeComponent(deviceName, kMaxDeviceNameLength);
    const QString ext = SafeComponent(extension, 16);
    const int room = kMaxFileNameLength - device.size() - ext.size() - 3;
    QString name = base.isEmpty() ? QString() : SafeComponent(base, room > 1 ? room : 1);
    name += QLatin1Char('(') + device + QStringLiteral(").") + ext;
    return SafeComponent(name, kMaxFileNameLength + 8);
}

QString LocalRecordingPath::Resolve(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || fileName.isEmpty())
        return {};
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + fileName);
    const QFileInfo info(path);
    if (QDir::cleanPath(info.absolutePath()) != root || info.fileName() != fileName)
        return {};
    return path;
}

} // namespace Corvane::Media
