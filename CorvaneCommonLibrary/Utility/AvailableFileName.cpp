/*
 * Cleans a name for use as a file name, and separately checks where a finished path would land.
 * The two don't call each other: a caller that builds a path from a cleaned name runs the check
 * itself.
 */
#include "AvailableFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QLatin1Char>
#include <QRegularExpression>

namespace Corvane {

QString AvailableFileName(const QString& fileName)
{
    QString name = fileName;
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name.remove(QLatin1Char('\\'));
    static const QRegularExpression forbidden(QStringLiteral("[/:*?<>|\"]"));
    name.remove(forbidden);
    return name;
}

bool PathStaysInFolder(const QString& folder, const QString& filePath)
{
    if (folder.isEmpty() || filePath.isEmpty())
        return false;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // In "/a/b", "c/../x" becomes "/a/b/x" and passes, while "../x" becomes "/a/x", whose parent
    // is not the root.
    const QFileInfo file(QDir::cleanPath(QDir(root).absoluteFilePath(filePath)));
    return file.fileName() != QLatin1String("..") && file.absolutePath() == root
           && file.absoluteFilePath() != root;
}

} // namespace Corvane
