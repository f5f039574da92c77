#include "Resource/ResourceTreeModel.h"

#include "Log.h"
#include "MainViewModel.h"
#include "Resource/BaseTreeItemInfo.h"
#include "Resource/TreeItemModel.h"
#include "SignatureVerifier/SignatureVerifier.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMetaType>
#include <QQmlEngine>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <string>

using Corvane::LogTag::None;

namespace Corvane::Player {

namespace {

constexpr int kMainRoot = 0;
constexpr int kLocalFileRoot = 16;
constexpr int kLocalFile = 18;
constexpr int kNormal = 1;
constexpr int kVerifying = 7;

BaseTreeItemInfo* makeInfo(const QString& uuid, int type, const QString& name)
{
    auto* info = new BaseTreeItemInfo();
    // QML reads the rows' payloads; they stay ours, never the engine's.
    QQmlEngine::setObjectOwnership(info, QQmlEngine::CppOwnership);
    info->setUuid(uuid);
    info->setItemType(type);
    info->setItemStatus(kNormal);
    info->setDisplayName(name);
    return info;
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

ResourceTreeModel::ResourceTreeModel(QObject* parent)
    : BaseTreeModel(parent)
{
    qDebug() << "ResourceTreeModel()";
    m_roleNames.insert(kItemRole, QByteArrayLiteral("display"));
    initializeRootItems();
    qRegisterMetaType<SignatureVerifyEventPtr>("Corvane::SignatureVerifyEventPtr");
    setSignatureVerifier(MainViewModel::getInstance()->signatureVerifier());
}

ResourceTreeModel::~ResourceTreeModel()
{
    qDebug() << "~ResourceTreeModel()";
}

void ResourceTreeModel::setSignatureVerifier(SignatureVerifier* verifier)
{
    if (m_verifier)
        disconnect(m_verifier, nullptr, this, nullptr);
    m_verifier = verifier;
    // Results come from the verifier's threads; they are applied here, in
    // this model's thread.
    if (m_verifier)
        connect(m_verifier, &SignatureVerifier::verifyFinished, this, &ResourceTreeModel::Event_UpdateLocalFileIcon,
                Qt::QueuedConnection);
}

void ResourceTreeModel::initializeRootItems()
{
    beginResetModel();
    delete m_rootItem;
    m_treeItemModelMap.clear();
    m_rootItem = new TreeItemModel(makeInfo(newUuid(), kMainRoot, tr("Root")), nullptr);
    m_localFileRoot = new TreeItemModel(makeInfo(newUuid(), kLocalFileRoot, tr("Local Files")), m_rootItem);
    m_rootItem->appendChild(m_localFileRoot);
    endResetModel();
}

int ResourceTreeModel::fileCount() const
{
    return m_localFileRoot->childCount();
}

QStringList ResourceTreeModel::mediaFileFilters()
{
    return {QStringLiteral("*.mp4"), QStringLiteral("*.mkv"), QStringLiteral("*.avi"),
            QStringLiteral("*.kvx"), QStringLiteral("*.qel"), QStringLiteral("*.png"),
            QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp")};
}

void ResourceTreeModel::initializeTree(QString folder)
{
    CLOG_INFO(None, "ResourceTreeModel::initializeTree()");
    reloadFileItems(folder);
    emit expandRoot();
}

void ResourceTreeModel::reloadFileItems(QString filePath)
{
    const int count = m_localFileRoot->childCount();
    CLOG_DEBUG(None, "ResourceTreeModel::reloadFileItems(), current count={}", count);
    if (count > 0) {
        for (int row = 0; row < count; ++row) {
            const QString uuid = m_localFileRoot->child(row)->uuid();
            CLOG_INFO(None, "ResourceTreeModel::remove child::{}", uuid.toStdString());
            m_treeItemModelMap.remove(uuid);
        }
        beginRemoveRows(indexFromItem(m_localFileRoot), 0, count - 1);
        m_localFileRoot->removeChildren();
        endRemoveRows();
    }
    for (const QString& url : GetLocalFiles(filePath))
        AddLocalFileItem(url);
}

QStringList ResourceTreeModel::GetLocalFiles(const QString& folder)
{
    CLOG_INFO(None, "ResourceTreeModel::GetLocalFiles(){}", folder.toStdString());
    m_firstMediaFileUrl.clear();
    QStringList urls;
    if (folder.isEmpty())
        return urls;
    // Files directly in the folder, in the order the file system gives
    // them; the filters match any letter case.
    QDirIterator entries(folder, mediaFileFilters(), QDir::Files);
    while (entries.hasNext()) {
        entries.next();
        const QString url = QUrl::fromLocalFile(entries.fileInfo().absoluteFilePath()).toString();
        CLOG_INFO(None, "ResourceTreeModel::GetLocalFiles() Media file : {}", url.toStdString());
        if (urls.isEmpty())
            m_firstMediaFileUrl = url;
        urls.append(url);
    }
    return urls;
}

void ResourceTreeModel::AddLocalFileItem(const QString& fileUrl)
{
    CLOG_INFO(None, "ResourceTreeModel::AddLocalFileItem : {}", fileUrl.toStdString());
    if (m_treeItemModelMap.contains(fileUrl))
        return;
    const QString name = fileUrl.mid(fileUrl.lastIndexOf(QLatin1Char('/')) + 1);
    const int row = m_localFileRoot->childCount();
    beginInsertRows(indexFromItem(m_localFileRoot), row, row);
    auto* node = new TreeItemModel(makeInfo(fileUrl, kLocalFile, name), m_localFileRoot);
    m_localFileRoot->appendChild(node);
    m_treeItemModelMap.insert(fileUrl, node);
    endInsertRows();
}

QString ResourceTreeModel::getFirstMediaFileUrl()
{
    return m_firstMediaFileUrl;
}

void ResourceTreeModel::verifySignature(QStringList dizList)
{
    for (const QString& url : dizList) {
        if (url.mid(url.lastIndexOf(QLatin1Char('.')) + 1).toLower() != QLatin1String("kvx"))
            continue;
        if (TreeItemModel* node = m_treeItemModelMap.value(url, nullptr))
            node->setItemStatus(kVerifying);
        const QString path = QDir::toNativeSeparators(QUrl(url).toLocalFile());
        if (m_verifier && !path.isEmpty())
            m_verifier->startVerify(path);
    }
}

void ResourceTreeModel::Event_UpdateLocalFileIcon(Corvane::SignatureVerifyEventPtr event)
{
    if (!event || !event->event())
        return;
    const QString fileUuid = QString::fromStdString(event->event()->filePath);
    const int result = event->event()->result;
    CLOG_INFO(None, "ResourceTreeModel::Event_UpdateLocalFileIcon fileUuid ->{}", fileUuid.toStdString());
    TreeItemModel* node = m_treeItemModelMap.value(fileUuid, nullptr);
    if (result <= 0) {
        CLOG_INFO(None, "ResourceTreeModel::Event_UpdateLocalFileIcon - Resotre the icon.");
        if (m_verifier)
            m_verifier->cancelVerify(fileUuid);
        if (node)
            node->setItemStatus(kNormal);
    } else if (node) {
        node->setItemStatus(result);
    } else {
        CLOG_DEBUG(None, "ResourceTreeModel::Event_UpdateLocalFileIcon - m_treeItemModelMap doesn't contains this file.");
    }
    emit verifyFinished(fileUuid, result);
}

void ResourceTreeModel::openLocalDirPath(QString dirPath)
{
    // The folder of the file the URL text names. Decoded as a URL, so that
    // a folder whose name holds "#", "%" or a space is the one opened.
    const QString folderPart = dirPath.left(dirPath.lastIndexOf(QLatin1Char('/')));
    const QString localFile = QUrl(dirPath).toLocalFile();
    const QString folder = localFile.isEmpty() ? QString() : QFileInfo(localFile).absolutePath();
    const QUrl url = QUrl::fromLocalFile(folder);
    CLOG_INFO(None, "ResourceTreeModel::openLocalDirPath {} {} {}", folderPart.toStdString(), folder.toStdString(),
              url.toString().toStdString());
    if (folder.isEmpty())
        return;
    QDesktopServices::openUrl(url);
}

} // namespace Corvane::Player
