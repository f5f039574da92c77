#include "LayoutTreeItemInfo.h"

#include "TreeLog.h"

#include <Records/Layout.h>

#include <QUrl>

LayoutTreeItemInfo::LayoutTreeItemInfo(QObject* parent)
    : BaseTreeItemInfo(parent)
{
    connect(&m_layoutViewModel, &Corvane::Media::MediaLayoutViewModel::saveStatusChanged, this,
            &LayoutTreeItemInfo::saveStatusChanged);
}

LayoutTreeItemInfo::~LayoutTreeItemInfo() = default;

void LayoutTreeItemInfo::saveLayout()
{
    qDebug() << "TreeItemInfo::saveLayout()";
    m_layoutViewModel.saveToCoreService();
}

void LayoutTreeItemInfo::addCameraItem(const QString& deviceId, const QString& channelId)
{
    m_layoutViewModel.addCameraItem(deviceId, channelId);
}

void LayoutTreeItemInfo::addWebpageItem(const QString& webPageId)
{
    m_layoutViewModel.addWebpageItem(webPageId);
}

void LayoutTreeItemInfo::addLocalfile(const QString& fileUrl)
{
    qDebug().noquote() << "LayoutTreeItemInfo::addLocalfile() " + fileUrl;
    const QUrl url(fileUrl);
    if (!m_layoutViewModel.isAcceptableUrl(url)) {
        qDebug().noquote() << "LayoutTreeItemInfo::addLocalfile() isAcceptableUrl == false " + fileUrl;
        return;
    }
    if (m_layoutViewModel.isVideoFile(url))
        m_layoutViewModel.addLocalVideoItem(fileUrl);
    else
        m_layoutViewModel.addLocalImageItem(fileUrl);
}

void LayoutTreeItemInfo::removeItem(const QString& itemId)
{
    m_layoutViewModel.removeItem(itemId, true);
}

void LayoutTreeItemInfo::setLayout(const Corvane::Core::Layout& layout)
{
    m_layoutViewModel.loadFromCoreService(layout);
}
