// ResourceTreeModel: the local-file branch, a mirror of the local recording
// folder and its direct sub-folders, and the signature state of its files.

#include "ResourceTreeModel.h"

#include "BaseTreeItemInfo.h"
#include "TreeItemModel.h"
#include "TreeLog.h"
#include "TreeSignatureVerifier.h"

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>

using FileKind = CorvaneViewerDefine::CorvaneItemType;
using FileState = CorvaneViewerDefine::CorvaneItemStatus;

namespace {

const QStringList& localFilePatterns()
{
    static const QStringList patterns{QStringLiteral("*.mp4"), QStringLiteral("*.mkv"), QStringLiteral("*.avi"),
                                      QStringLiteral("*.kvx"), QStringLiteral("*.qel"), QStringLiteral("*.png"),
                                      QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp")};
    return patterns;
}

QString keyOf(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

QString cleanAbsolute(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isMediaFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    for (const QString& pattern : localFilePatterns())
        if (QDir::match(pattern, name))
            return true;
    return false;
}

} // namespace

QString ResourceTreeModel::localRecordingPath() const
{
    Corvane::QLocalSettings* settings = m_bridge ? m_bridge->Settings().data() : nullptr;
    return settings ? settings->localRecordingPath() : QString();
}

QMap<QString, int> ResourceTreeModel::verifierResults() const
{
    return m_verifier ? m_verifier->results() : QMap<QString, int>();
}

void ResourceTreeModel::cancelVerify(const QString& key)
{
    if (m_verifier)
        m_verifier->cancelVerify(key);
}

void ResourceTreeModel::AddTreeLocalDirItem(const QString& dirKey)
{
    if (m_treeItemModelMap.contains(dirKey))
        return;
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(dirKey);
    info->setItemType(FileKind::LocalDirectory);
    info->setDisplayName(dirKey.mid(dirKey.lastIndexOf(QLatin1Char('/')) + 1));
    insertNode(m_localFileRoot, new TreeItemModel(info, m_localFileRoot));
}

void ResourceTreeModel::AddTreeLocalFileItem(TreeItemModel* parent, const QString& fileKey)
{
    if (!parent || m_treeItemModelMap.contains(fileKey))
        return;
    int status = FileState::Normal;
    const QMap<QString, int> results = verifierResults();
    const auto found = results.find(fileKey);
    if (found != results.end() && found.value() >= FileState::Authenticated && found.value() <= FileState::Verifying)
        status = found.value();
    const QString path = QUrl(fileKey).toLocalFile();
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(fileKey);
    info->setItemType(FileKind::LocalFile);
    info->setItemStatus(status);
    info->setDisplayName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    insertNode(parent, new TreeItemModel(info, parent));
}

void ResourceTreeModel::scanFolder(const QString& folderKey, const QString& path, LocalListing& listing) const
{
    QStringList files;
    QDirIterator it(path, localFilePatterns(), QDir::Files);
    while (it.hasNext()) {
        const QString key = keyOf(it.next());
        listing.present.insert(key);
        files.append(key);
    }
    listing.present.insert(folderKey);
    listing.folders.insert(folderKey, files);
}

bool ResourceTreeModel::inRecordingFolders(const QString& folder) const
{
    const QString recording = cleanAbsolute(localRecordingPath());
    const QString clean = cleanAbsolute(folder);
    if (recording.isEmpty() || clean.isEmpty())
        return false;
    return clean == recording || QFileInfo(clean).path() == recording;
}

void ResourceTreeModel::listLocalFolder(const QString& folder)
{
    const QString clean = cleanAbsolute(folder);
    if (!clean.isEmpty() && !inRecordingFolders(clean) && !m_shownFolders.contains(clean)) {
        treeDebug("ResourceTreeModel::listLocalFolder {}", clean);
        m_shownFolders.append(clean);
    }
    reloadFileItems();
}

ResourceTreeModel::LocalListing ResourceTreeModel::GetLocalDirs()
{
    LocalListing listing;
    const QString path = localRecordingPath();
    treeDebug("ResourceTreeModel::GetLocalDirs() localRecordingPath {}", path);
    const QStringList watched = m_fileWatcher.directories();
    if (!watched.isEmpty())
        m_fileWatcher.removePaths(watched);
    // The folders exports went to, and the files opened, outside the
    // recording folder: nodes of their own while they are there.
    for (const QString& shown : m_shownFolders) {
        if (!QFileInfo(shown).isDir() || inRecordingFolders(shown))
            continue;
        m_fileWatcher.addPath(shown);
        scanFolder(keyOf(shown), shown, listing);
    }
    // The key of the branch's own files (those directly under its root).
    const QString rootKey = (path.isEmpty() ? QString() : keyOf(path)) + QStringLiteral("/.");
    for (const QString& file : m_shownFiles) {
        const QString folder = QFileInfo(file).path();
        if (!QFileInfo(file).isFile() || inRecordingFolders(folder) || m_shownFolders.contains(folder))
            continue;
        listing.present.insert(keyOf(file));
        listing.folders[rootKey].append(keyOf(file));
    }
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        // No recording folder (yet): its files are not listed, what was
        // opened is.
        if (listing.folders.contains(rootKey))
            listing.present.insert(rootKey);
        return listing;
    }
    m_fileWatcher.addPath(path);
    listing.present.insert(rootKey);
    const QStringList opened = listing.folders.value(rootKey);
    scanFolder(rootKey, path, listing);
    listing.folders[rootKey].append(opened);
    QDirIterator dirs(path, QDir::Dirs | QDir::NoDotAndDotDot);
    while (dirs.hasNext()) {
        const QString dir = dirs.next();
        const QString native = QDir::toNativeSeparators(dir);
        treeDebug("ResourceTreeModel::GetLocalDirs() Directory path : {}", native);
        m_fileWatcher.addPath(native);
        scanFolder(keyOf(dir), native, listing);
    }
    return listing;
}

void ResourceTreeModel::reloadFileItems()
{
    treeDebug("ResourceTreeModel::reloadFileItems(), current count={}", m_localFileRoot->childCount());
    const LocalListing listing = GetLocalDirs();

    for (TreeItemModel* child : m_localFileRoot->children()) {
        const QString key = child->uuid();
        if (child->itemType() == FileKind::LocalDirectory && listing.present.contains(key)) {
            for (TreeItemModel* file : child->children()) {
                if (listing.present.contains(file->uuid()))
                    continue;
                cancelVerify(file->uuid());
                removeNode(file);
            }
        } else if (child->itemType() == FileKind::LocalDirectory) {
            for (TreeItemModel* file : child->children())
                cancelVerify(file->uuid());
            treeDebug("ResourceTreeModel::remove child:: {}", key);
            removeNode(child);
        } else if (child->itemType() == FileKind::LocalFile && !listing.present.contains(key)) {
            cancelVerify(key);
            treeDebug("ResourceTreeModel::remove child:: {}", key);
            removeNode(child);
        }
    }

    for (auto it = listing.folders.cbegin(); it != listing.folders.cend(); ++it) {
        const bool ownFolder = it.key().endsWith(QStringLiteral("/."));
        if (!ownFolder)
            AddTreeLocalDirItem(it.key());
        TreeItemModel* parent = ownFolder ? m_localFileRoot : m_treeItemModelMap.value(it.key(), nullptr);
        for (const QString& file : it.value())
            AddTreeLocalFileItem(parent, file);
    }
}

void ResourceTreeModel::onEndExport(const QString& fileDir)
{
    const QString native = QDir::toNativeSeparators(localRecordingPath());
    treeDebug("ResourceTreeModel::onEndExport(), reload file items, dir={}, localPath={}", fileDir, native);
    // Every export's folder is listed: the recording folder as it is, any
    // other as a folder of its own.
    if (fileDir.isEmpty())
        reloadFileItems();
    else
        listLocalFolder(fileDir);
}

void ResourceTreeModel::onLocalRecordingPathChanged()
{
    qDebug() << "ResourceTreeModel::onLocalRecordingPathChanged()";
    reloadFileItems();
}

void ResourceTreeModel::addLocalFile(const QString& fileUrl)
{
    treeDebug("ResourceTreeModel::addLocalFile {}", fileUrl);
    const QUrl url(fileUrl);
    const QString path = cleanAbsolute(url.isLocalFile() ? url.toLocalFile() : fileUrl);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !isMediaFile(path))
        return;
    if (!m_shownFiles.contains(path))
        m_shownFiles.append(path);
    reloadFileItems();
}

void ResourceTreeModel::removeLocalFile(const QString& fileUrl)
{
    treeDebug("ResourceTreeModel::removeLocalFile {}", fileUrl);
}

void ResourceTreeModel::openLocalDirPath(const QString& dirPath)
{
    treeDebug("ResourceTreeModel::openLocalDirPath - dirPath={}", dirPath);
    const int slash = dirPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? dirPath.left(slash) : dirPath;
    QString path = folder;
    path.remove(QStringLiteral("file://"));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QStringLiteral("//"));
    treeDebug("ResourceTreeModel::openLocalDirPath {}, {}", path, folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ResourceTreeModel::verifySignature(const QStringList& kvxList)
{
    for (const QString& entry : kvxList) {
        if (entry.mid(entry.lastIndexOf(QLatin1Char('.')) + 1).toLower() != QStringLiteral("kvx"))
            continue;
        if (!m_verifier) {
            // Without a verifier no check runs: the file keeps "not verified"
            // rather than showing a check that never ends.
            treeDebug("ResourceTreeModel::verifySignature no verifier, not verified: {}", entry);
            continue;
        }
        if (TreeItemModel* node = m_treeItemModelMap.value(entry, nullptr))
            node->setItemStatus(FileState::Verifying);
        m_verifier->startVerify(QDir::toNativeSeparators(QUrl(entry).toLocalFile()));
    }
}
