/*
 * Builds file names from free text by filtering each part character by character, and separately
 * checks, by path text alone, that a finished name lands directly in a given folder.
 */
#include "Export/ExportFileName.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>

namespace Corvane::Media {

namespace {

bool Reserved(QChar c)
{
    static const QString kReserved = QStringLiteral("/\\<>:\"|?*");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
           || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph
           || kReserved.contains(c);
}

} // namespace

QString ExportFileName::SafePart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!Reserved(c))
            out.append(c);
    int leadingDots = 0;
    while (leadingDots < out.size() && out.at(leadingDots) == QLatin1Char('.'))
        ++leadingDots;
    return out.mid(leadingDots).trimmed();
}

QString ExportFileName::WithDeviceName(const QString& fileName, const QString& deviceName)
{
    // The last dot splits the name: "clip.a.kvx" with device "Gate 2/3" becomes "clip.a(Gate
    // 23).kvx". A device name that filters down to nothing leaves "()".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == fileName.size() - 1)
        return {};
    const QString base = SafePart(fileName.left(dot));
    const QString extension = SafePart(fileName.mid(dot + 1));
    if (base.isEmpty() || extension.isEmpty())
        return {};
    return base + QLatin1Char('(') + SafePart(deviceName) + QLatin1String(").") + extension;
}

bool ExportFileName::StaysInside(const QString& folder, const QString& fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return false;
    // Both sides are cleaned the same way, so a folder given as "a/../b/" still compares equal to
    // the parent of its file. Links are not resolved, and nothing need exist on disk.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + fileName);
    return QFileInfo(path).absolutePath() == root;
}

} // namespace Corvane::Media
