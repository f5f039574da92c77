/*
 * Takes a folder through its checks in order: a path is set, it is a folder or can be made, and a
 * temporary file opens in it; the first step that fails supplies the reason.
 */
#include "Export/ExportFolder.h"

#include <Utility/PrivateDataFiles.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

namespace Corvane::Media {

namespace {

bool Fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool ExportFolder::Prepare(const QString& folder, QString* reason)
{
    if (folder.isEmpty())
        return Fail(reason, QStringLiteral("no folder is set"));
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return Fail(reason, QStringLiteral("it is not a folder"));
    if (!info.exists()) {
        // Cleared first, so that an older error is not reported as the cause when MakeFolder fails
        // without setting errno.
        errno = 0;
        if (!PrivateDataFiles::MakeFolder(folder))
            return Fail(reason, errno != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                           : QStringLiteral("it cannot be made"));
    }
    // Writable as a job will need it: a file of our own made and removed.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".export-XXXXXX")));
    if (!probe.open())
        return Fail(reason, probe.errorString());
    return true;
}

} // namespace Corvane::Media
