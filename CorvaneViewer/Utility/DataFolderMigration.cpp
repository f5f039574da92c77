#include "DataFolderMigration.h"

#include "Log.h"
#include "Utility/PathUtility.h"
#include "Utility/PrivateDataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using Corvane::LogTag::Service;

namespace Corvane::Viewer {

namespace {

const QString Marker = QStringLiteral("/management.sqlite");

// Copies the plain files of `from` into `to`; an existing target is kept.
// True only when every file was copied: a kept target means the old file's
// content exists nowhere else, so its folder must stay.
bool copyPlainFiles(const QString& from, const QString& to)
{
    bool allCopied = true;
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        const QString target = to + QLatin1Char('/') + file.fileName();
        if (QFileInfo::exists(target)) {
            allCopied = false;
            continue;
        }
        if (!QFile::copy(file.absoluteFilePath(), target)) {
            CLOG_WARN(Service, "Data folder move: cannot copy {} to {}", file.absoluteFilePath().toStdString(),
                      target.toStdString());
            allCopied = false;
        }
    }
    return allCopied;
}

} // namespace

bool copyDataFolder(const QString& oldFolder, const QString& currentFolder)
{
    if (QDir::cleanPath(oldFolder) == QDir::cleanPath(currentFolder))
        return false;
    if (!QFileInfo::exists(oldFolder + Marker) || QFileInfo::exists(currentFolder + Marker))
        return false;
    if (!PrivateDataFiles::MakeFolder(currentFolder)) {
        CLOG_WARN(Service, "Data folder move: cannot create {}", currentFolder.toStdString());
        return false;
    }
    bool complete = copyPlainFiles(oldFolder, currentFolder);
    const QString oldLogs = oldFolder + QStringLiteral("/logs");
    if (QFileInfo(oldLogs).isDir()) {
        const QString currentLogs = currentFolder + QStringLiteral("/logs");
        PrivateDataFiles::MakeFolder(currentLogs);
        complete = copyPlainFiles(oldLogs, currentLogs) && complete;
        if (!QDir(oldLogs).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            complete = false;
    }
    // Sub-folders other than "logs" are not part of the move: their content
    // would be lost with the old folder.
    const QStringList others = QDir(oldFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : others) {
        if (name != QLatin1String("logs"))
            complete = false;
    }
    if (!complete) {
        CLOG_WARN(Service, "Data folder move: {} is kept, not everything in it was copied to {}",
                  oldFolder.toStdString(), currentFolder.toStdString());
        return false;
    }
    if (!QDir(oldFolder).removeRecursively()) {
        CLOG_WARN(Service, "Data folder move: cannot remove {}", oldFolder.toStdString());
        return false;
    }
    return true;
}

void migrateDataLocation()
{
    const QString old = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    copyDataFolder(old, GetAppDocumentsPath());
}

void checkTaldorRadovoPathChanged()
{
    QString old = GetAppDocumentsPath();
    CLOG_INFO(Service, "checkTaldorRadovoPathChanged 1 oldDataLocation={}", old.toStdString());
    if (old.contains(QLatin1String("Taldor Radovo")))
        old.replace(QLatin1String("Taldor Radovo"), QLatin1String("Taldor Quorvin"));
    CLOG_INFO(Service, "checkTaldorRadovoPathChanged 2 oldDataLocation={}", old.toStdString());
    copyDataFolder(old, GetAppDocumentsPath());
}

} // namespace Corvane::Viewer
